// Bar letters of monospaced faces told apart by their drawing: an i whose box the cut trims to its
// stem (a wide foot, a small dot far above) still reads as i.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card_lines.h"
#include "line_codes.h"

namespace {

const char* const kMonoFaces[] = {"dejavu-sans-mono", "noto-sans-mono-light", "noto-sans-mono-medium", "go-mono",
                                  "b612-mono"};

TEST(BarLetters, DottedStemOfMonospacedFacesReadsAsI)
{
    const std::vector<uint8_t> dic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (dic.empty()) GTEST_SKIP() << "no built Latin dictionary";
    linetest::Rig rig(linetest::kLatin, dic);
    const char* texts[] = {"Castiglione", "Clifftop Financial", "Linnea Whitcliffe"};
    for (const char* text : texts) {
        const std::vector<uint16_t> want = linetest::codes_of(text);
        for (const char* font : kMonoFaces)
            for (int size = 40; size <= 56; size += 4) {
                const std::vector<uint16_t> got = linetest::read_codes(rig, text, font, size, 0.0);
                const std::string where = std::string(text) + " " + font + " " + std::to_string(size) + " px";
                ASSERT_EQ(got.size(), want.size()) << where;
                for (size_t k = 0; k < want.size(); ++k)
                    if (want[k] == 'i') EXPECT_EQ(got[k], 'i') << where << ", character " << k;
            }
    }
}

}  // namespace
