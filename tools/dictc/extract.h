// Word lists taken from Debian-packaged data.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "source.h"

namespace dictc {

struct NameLists {
    std::vector<SourceLine> family;  // surface -> reading, cheapest reading first
    std::vector<SourceLine> given;
    std::vector<SourceLine> org;
};

// Family, given and organisation names with readings from a morphological
// dictionary CSV (EUC-JP): surface, ids, cost, four part-of-speech columns, ..., reading.
NameLists extract_names(const std::string &csv_utf8);

// Place names from a postal-code dictionary, minus the excluded words: the
// municipality level (prefecture, municipality, both joined, city and ward) and
// each town under its municipality without the prefecture, behind the mark
// U+0001 ("\x01渋谷区神南").
std::vector<std::string> extract_places(const std::string &zipcode_utf8, const std::set<std::string> &exclude);

// Writes "reading<TAB>notation" lines.
std::string to_tsv(const std::vector<SourceLine> &lines);

}  // namespace dictc
