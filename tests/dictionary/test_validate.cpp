// Damaged images are refused by the validator; the readers stay inside any image
// that passes it (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "dict_fixture.h"
#include "dictionary/njd_image.h"

namespace {

using dtest::Bytes;

Bytes sample()
{
    dictc::WriterOptions opt;
    opt.notation_index = true;
    std::string tsv;
    const char *words[] = {"さとう", "すずき", "たかはし", "たなか", "わたなべ", "いとう", "やまもと", "なかむら"};
    const char *notes[] = {"佐藤", "鈴木", "高橋", "田中", "渡辺", "伊藤", "山本", "中村"};
    for (int i = 0; i < 8; ++i) {
        tsv += std::string(words[i]) + "\t" + notes[i] + "\n";
        tsv += std::string(words[i]) + "\t" + notes[i] + "X\n";
    }
    return dtest::compile(tsv, opt);
}

void put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
}

TEST(Validate, SoundImagePasses)
{
    const Bytes img = sample();
    EXPECT_EQ(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0);
}

TEST(Validate, DamagesAreRefused)
{
    struct Damage {
        const char *name;
        void (*apply)(Bytes &);
    };
    const Damage damages[] = {
        {"truncated", [](Bytes &b) { b.resize(b.size() - 7); }},
        {"header_only", [](Bytes &b) { b.resize(60); }},
        {"first_magic", [](Bytes &b) { b[0] = 'X'; }},
        {"last_magic", [](Bytes &b) { b[b.size() - 1] = 'X'; }},
        {"kind", [](Bytes &b) { put32(b, 8, 7); }},
        {"area_sizes", [](Bytes &b) { put32(b, 12, 0x7FFFFFF0); }},
        {"trie_offset_past_end", [](Bytes &b) { put32(b, 72, 0x00FFFFFF); }},
        {"stem_offset_past_end", [](Bytes &b) { put32(b, 43, static_cast<uint32_t>(b.size())); }},
        {"entry_node_outside", [](Bytes &b) { put32(b, 78, 0x10000); }},
        {"pointer_width", [](Bytes &b) { b[76] = 40; }},
        {"index_past_end", [](Bytes &b) { b[86] = 0x7F; }},
        {"index_width", [](Bytes &b) { b[89] = 9; }},
        {"notation_width", [](Bytes &b) { b[47] = 0; }},
        {"char_table_past_end",
         [](Bytes &b) {
             b[70] = 200;
             b[71] = 2;
             put32(b, 66, static_cast<uint32_t>(b.size() - 10));
         }},
    };
    for (const Damage &d : damages) {
        Bytes img = sample();
        d.apply(img);
        EXPECT_NE(mo_nj_validate(img.data(), static_cast<uint32_t>(img.size())), 0) << d.name;
    }
    EXPECT_NE(mo_nj_validate(nullptr, 100), 0);
}

// Flips bytes of a sound image: whatever the validator lets through must be
// searchable without reading outside the image.
TEST(Validate, FlippedImagesNeverReadOutside)
{
    const Bytes good = sample();
    std::mt19937 rng(12345);
    int passed = 0;
    const std::vector<std::string> keys = {dtest::str(dtest::sj("たなか")), dtest::str(dtest::sj("た")),
                                           dtest::str(dtest::sj("田中")), "", "a"};
    for (int iter = 0; iter < 3000; ++iter) {
        Bytes img = good;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            const size_t at = rng() % img.size();
            img[at] = static_cast<uint8_t>(img[at] ^ (1u << (rng() % 8)));
        }
        // exact-size copy so the sanitizer sees any read past the end
        auto heap = std::make_unique<uint8_t[]>(img.size());
        std::copy(img.begin(), img.end(), heap.get());
        if (mo_nj_validate(heap.get(), static_cast<uint32_t>(img.size())) != 0) {
            continue;
        }
        ++passed;
        const Bytes copy(heap.get(), heap.get() + img.size());
        for (const auto &k : keys) {
            for (uint8_t op : {0, 1, 3}) {
                for (uint8_t mode : {0, 1}) {
                    (void)dtest::run(copy, op, mode, k, 64);
                }
            }
        }
    }
    EXPECT_GT(passed, 0);
}

TEST(Validate, IndexTableOffsetsAreCheckedAgainstItsLength)
{
    std::vector<dictc::Entry> entries;
    dictc::Bytes table;
    const auto lines = dictc::parse_tsv("野村総研\tノムラソウケン\n日立\tヒタチ\n", "t.tsv");
    dictc::build_indexed(lines, &entries, &table);
    dictc::WriterOptions opt;
    opt.prefix = false;
    const Bytes img = dictc::write_basic(entries, opt);
    const uint32_t n = static_cast<uint32_t>(img.size());
    EXPECT_EQ(mo_nj_validate_index(img.data(), n, table.data(), static_cast<uint32_t>(table.size())), 0);
    EXPECT_NE(mo_nj_validate_index(img.data(), n, table.data(), static_cast<uint32_t>(table.size() - 1)), 0);
    EXPECT_NE(mo_nj_validate_index(img.data(), n, table.data(), 3), 0);
}

// Bit fields at every offset and width read as the bits one by one give them, and no
// field reaches past the end of the bytes.
TEST(WordImageBits, FieldsAtEveryOffsetAndWidth)
{
    std::mt19937 rng(5);
    uint8_t bytes[9];
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(rng());
    for (uint32_t pos = 0; pos <= 72; ++pos) {
        for (uint32_t n = 0; n <= 33; ++n) {
            uint32_t got = 0xdeadbeef;
            const bool ok = njd::bits(bytes, sizeof bytes, pos, n, &got);
            if (n > 32 || pos + n > 72) {
                EXPECT_FALSE(ok) << pos << " " << n;
                continue;
            }
            uint64_t want = 0;
            for (uint32_t i = 0; i < n; ++i)
                want = want << 1 | ((bytes[(pos + i) / 8] >> (7 - (pos + i) % 8)) & 1u);
            ASSERT_TRUE(ok) << pos << " " << n;
            EXPECT_EQ(got, static_cast<uint32_t>(want)) << pos << " " << n;
        }
    }
}

}  // namespace
