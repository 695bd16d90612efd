// Writer of basic word-dictionary images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dictc {

using Bytes = std::vector<uint8_t>;

struct Entry {
    Bytes reading;   // key bytes (CP932)
    Bytes notation;  // written form (CP932); equal to the reading is stored as length 0
};

struct WriterOptions {
    uint32_t kind = 0;
    bool prefix = true;           // readings on group ends, prefix search possible
    bool notation_index = false;  // search by notation possible
    Bytes char_table;             // one-byte reading characters (empty: raw bytes)
};

// Builds an image from entries; entries with the same reading keep their order.
// Throws std::runtime_error on entries the format cannot hold.
Bytes write_basic(const std::vector<Entry> &entries, const WriterOptions &opt);

// Hiragana to katakana as the engine converts them.
Bytes to_katakana(const Bytes &s);

}  // namespace dictc
