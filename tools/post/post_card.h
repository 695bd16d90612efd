// Card fixtures for the post call: reading them, filling the engine as the recogniser would,
// running the post calls as the drivers do, and scoring the reported fields.
#ifndef VANTREL_POST_CARD_H
#define VANTREL_POST_CARD_H

#include <cstdint>
#include <string>
#include <vector>

#include "detection/mt_types.h"
#include "interface/pvs_string.h"

namespace postcard {

struct Candidate {
    std::uint16_t code;  // CP932 code, single-byte codes below 0x100
    std::uint16_t score;
};

struct Char {
    std::vector<Candidate> cands;
};

struct Expect {
    std::string category;  // "TEL", ..., "?" anything, "+" continues an earlier line
    std::string text;
};

struct Line {
    int x = 0, y = 0, w = 0, h = 0;
    int colour = 1;
    bool p1_empty = false;
    bool has_p2 = false;
    std::vector<Char> text;
    std::vector<Char> text2;
    std::vector<Expect> expects;
};

struct Card {
    std::string id;
    int width = 0, height = 0;
    int preset1 = 0, preset2 = 0;  // preset2 0: no second pass
    int direction = 16;
    int score = 90;
    std::vector<Line> lines;
};

// One character slot as the line recogniser leaves it: candidates, box along the line, buffer k.
void set_char(PVS_CHAR *c, const std::vector<Candidate> &cands, int k, int x, int width, int height);

// An upright detection entry for the page box x, y, w, h.
void set_entry(MT_STRING *e, int x, int y, int w, int h, int colour, int number);

// Parses a fixture; false with a message on a malformed line.
bool parse_card(const std::string &text, Card *card, std::string *error);
bool load_card(const std::string &path, Card *card, std::string *error);

// Text conversions between UTF-8 and CP932 codes.
std::vector<std::uint16_t> to_codes(const std::string &utf8);
std::string to_utf8(const std::vector<std::uint16_t> &codes);

struct Field {
    std::uint32_t category = 0;  // public category value
    std::string text;            // first candidates, UTF-8
    int x1 = 0, y1 = 0, x3 = 0, y3 = 0;
    bool has_box = false;
};

struct RunResult {
    int status = 0;           // status of the failing engine call, 0 when every call passed
    std::string failed_call;  // which call failed
    std::vector<Field> fields;
};

// Adds the recogniser's typical confusions as second candidates, scored 30 above the first.
void add_noise(Card *card);

// Runs the post calls of the card with the word dictionaries found in resource_dir.
RunResult run_card(const Card &card, const std::string &resource_dir);

// The result-file label of a category value ("" for none or a combination).
std::string label_of(std::uint32_t category);

struct Score {
    std::string category;
    int expected = 0, found = 0;     // recall: expected fields found with their text
    int predicted = 0, correct = 0;  // precision: reported fields that match an expected one
};

std::vector<Score> score_card(const Card &card, const RunResult &result);

}  // namespace postcard

#endif
