#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Ncaf.h"

// A scripted engine: what detection, the page jobs and the post list report,
// and a log of the calls the driver made.
struct FakePostString {
    std::uint32_t category = 0;
    std::vector<std::uint16_t> codes;  // high byte first; < 0x100 single byte
    int judgement = 0;
};

struct FakeCard {
    int direction = 64;
    int count = 2;
    int char_direction = 0;
    int vcard_type = 0;
    std::vector<FakePostString> post;  // the list after a post call over all strings
    std::string fail;                  // a call name that fails with MO_NG
};

FakeCard &fakeCard();
std::vector<std::string> &fakeLog();
const NcafEngine &fakeEngine();

// A private home and a bundle with stand-in images (shipped name dictionaries when wanted).
struct DriverDirs {
    std::string home;
    std::string bundle;
};
DriverDirs makeDriverDirs(const std::string &test, bool realNameDictionaries);

// Runs a driver over a small white page with the fake engine (or the given table); returns
// the result file bytes ("<missing>" when there is none) and the run's outcome in *outcome.
std::string runFake(const DriverDirs &dirs, bool withNames, NcafOutcome *outcome = nullptr,
                    const NcafEngine *engine = nullptr);
std::string readFile(const std::string &path);

// The pixel block of a white 64 x 32 photo (a page below the engine's size), as a vector.
std::vector<std::uint8_t> smallWhiteBlock();
std::string cp932(const std::string &utf8);

// Engine codes of a text: CP932 double-byte characters high byte first, others as 0x00nn.
std::vector<std::uint16_t> codes(const std::string &utf8);
FakePostString field(std::uint32_t category, const std::string &utf8, int judgement = 0);
