#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The recognition drivers as a card's recognition request calls them.
struct RecognitionDrivers {
    // home, bundle, block start, first pixel row (block + 56), width, height. Writes
    // "<home>/tmp/result.txt". The block stays the caller's.
    using Driver = std::function<int(const std::string& home, const std::string& bundle, uint8_t* block, uint8_t* rows,
                                     int width, int height)>;
    Driver applyNcaf;     // Japanese cards
    Driver applyNcaf_en;  // Latin-script cards
    // Company reading of a word in the engine's character form (2-byte codes, 0-terminated);
    // empty when none.
    std::function<std::vector<uint16_t>(const std::vector<uint16_t>& word, const std::string& home,
                                        const std::string& bundle)>
        searchKana;
    QString homePath;
    QString bundlePath;
    int maxSide = 1600;  // longest photo side the drivers take
};
