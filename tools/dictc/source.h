// Sources of word dictionaries: UTF-8 TSV lines, their checks and their CP932 form.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "njdc_writer.h"

namespace dictc {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SourceLine {
    std::string file;
    int line = 0;
    std::string reading;   // UTF-8
    std::string notation;  // UTF-8; a line with one field has the reading as notation
};

// UTF-8 to CP932 (0x5C and 0x7E stay backslash and tilde); throws on a
// character CP932 cannot hold.
Bytes to_cp932(const std::string &utf8);
// EUC-JP (or another iconv encoding) to UTF-8.
std::string to_utf8(const std::string &text, const char *encoding);

// True when the engine's key decoding reads every character of the CP932 text
// as the character it is (lead bytes 0xF1-0xFC are not read as lead bytes).
bool decodable(const Bytes &cp932);

// Reads "reading<TAB>notation" lines; '#' starts a comment line.
std::vector<SourceLine> read_tsv(const std::string &path);
std::vector<SourceLine> parse_tsv(const std::string &text, const std::string &file);

// Checks keyword tables and category keywords (lookup words, numbering,
// fields); throws SourceError naming the file and line.
void check_keywords(const std::vector<SourceLine> &lines);

// Converts lines to entries, checking each: encodable, at most 100 bytes each
// side, no lead byte the engine's key decoding does not read as one.
std::vector<Entry> to_entries(const std::vector<SourceLine> &lines);

// Lines for an index-table dictionary: key = name, notation = hexadecimal
// offset of the reading in the table (identical readings share one record).
void build_indexed(const std::vector<SourceLine> &lines, std::vector<Entry> *entries, Bytes *table);

}  // namespace dictc
