// Character classes of the recognition dictionaries: codes, template groups,
// language bits and attribute words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::train {

// Ligature: one glyph of several letters (fi, fl, ...), read as a code that stands for them.
enum class Kind { Kana, Kanji1, Kanji2, Symbol, Wide, Digit, Letter, Punct, Latin1, Ligature };

// One trained shape: a character in upright or italic design.
struct ClassDef {
    char32_t ch = 0;
    uint16_t code = 0;  // engine code: CP932 double byte, or 0x00 and the byte
    Kind kind = Kind::Letter;
    bool italic = false;
    bool vertical = false;  // the form a vertical line shows (template group 22)
};

// Engine code of a character (0 when CP932 has none).
uint16_t engineCode(char32_t ch);

// Every class the trainer knows, in a fixed order. With `level2` the JIS level-2
// kanji are included; `quick` keeps a small set for tests.
std::vector<ClassDef> allClasses(bool level2, bool quick);

bool isJapanese(Kind k);

// The letters a ligature class joins, or null for any other class.
const char* ligatureLetters(const ClassDef& c);

// ASCII marks that a vertical line shows turned, each also as a vertical class with its own code.
inline constexpr char32_t kTurnedAscii[] = U"()[]-=~";

// Attribute word of a class; `wide` tells whether its ink is at least 0.7 em wide.
uint16_t attributeWord(const ClassDef& c, bool wide);

enum class DicId { Latin, CardJp, BigJe };

struct Placement {
    int group = -1;  // -1: not in this dictionary
    uint16_t lang = 0;
};

// Where a class goes in a dictionary.
Placement place(DicId dic, const ClassDef& c);

// Class, italic and vertical masks and language mask of each preset that reads a dictionary.
struct PresetMasks {
    const char* name;
    uint32_t normal, italic, vertical;
    uint16_t lang;
};
std::vector<PresetMasks> presetsReading(DicId dic);

const char* dicFileName(DicId dic);
const char* dicIdBytes(DicId dic);

std::string toUtf8(char32_t ch);

}  // namespace vantrel::train
