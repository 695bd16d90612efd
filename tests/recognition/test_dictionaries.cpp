// The built recognition dictionaries: format, class layout, held-out accuracy,
// and a trainer that gives the same bytes twice.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "charsets.h"
#include "model.h"
#include "pipeline.h"
#include "check.h"
#include "recognition/pvs_dic.h"
#include "recognition/pvs_rcog.h"
#include "render/font.h"
#include "render/page.h"
#include "samples.h"

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::train;

namespace {

std::vector<uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const DicId kDics[] = {DicId::Latin, DicId::CardJp, DicId::BigJe};

std::vector<uint8_t> load(DicId id)
{
    return readFile(fs::path(VANTREL_RESOURCE_DIR) / dicFileName(id));
}

// The classifier over a dictionary image under one preset's masks.
struct Reader {
    std::vector<uint8_t> bytes;  // the image the loaded header points into
    PVS_DIC_INFO info{};
    PVS_RCOG_LINE line{};
    std::unique_ptr<PVS_RCOG_WORK> work = std::make_unique<PVS_RCOG_WORK>();
    std::unique_ptr<PVS_RCOG_STORE> store = std::make_unique<PVS_RCOG_STORE>();
    PVS_RCOG_BOX last{};
    PVS_RCOG_CTX ctx{0, 0, &line, &last, store.get(), &info, work.get(), nullptr};
    bool ok = false;

    Reader(std::vector<uint8_t> image, uint32_t classMask, uint16_t langMask) : bytes(std::move(image))
    {
        ok = !bytes.empty() && pvs_dicread(bytes.data(), &info, &line.layout) == 0;
        info.class_mask = classMask;
        info.lang_mask = langMask;
    }
    // First candidate of a sample (0 none); with `second` the first pass's results are re-scored
    // against the baselines, as the two-pass presets do.
    uint16_t top(const Sample& s, bool second)
    {
        uint8_t f[PVS_FEATURE_MAX] = {};
        std::copy(s.f, s.f + kFeatures, f);
        PVS_CHAR slot{};
        store->count = 0;
        if (pvs_rcog_bayes(f, work->first, 10, s.shape, &info, work->cand, &slot, second ? PVS_OPT_STORE : 0, &ctx, 1,
                           &line.layout) != 0)
            return 0;
        if (second) {
            store->count = 1;
            if (pvs_rcog_bayes_second(10, s.shape0, &info, work->cand, &slot, &ctx, 0, &line.layout) != 0) return 0;
        }
        return slot.cand_num > 0 ? pvs_be16(work->cand[0].code) : 0;
    }
};

// Pairs of codes (both orders) whose glyphs in a face are one outline: the same contours, point
// tags and points in font units, but for a shift along the baseline (the side bearings may
// differ). Read from the font file itself, not from the classifier.
std::set<std::pair<uint16_t, uint16_t>> sameOutlines(const render::FontInfo& info, const std::vector<ClassDef>& defs,
                                                     const std::vector<uint32_t>& classes)
{
    struct Outline {
        uint16_t code;
        std::vector<short> ends;
        std::vector<char> tags;
        std::vector<std::pair<long, long>> points;  // x from the leftmost point
    };
    std::vector<Outline> outlines;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return {};
    if (FT_New_Face(lib, render::fontPath(info).c_str(), info.faceIndex, &face) == 0) {
        for (uint32_t c : classes) {
            const FT_UInt glyph = FT_Get_Char_Index(face, defs[c].ch);
            if (glyph == 0 ||
                FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_points == 0)
                continue;
            const FT_Outline& o = face->glyph->outline;
            Outline out{defs[c].code,
                        std::vector<short>(o.contours, o.contours + o.n_contours),
                        std::vector<char>(o.tags, o.tags + o.n_points),
                        {}};
            long left = o.points[0].x;
            for (int i = 0; i < o.n_points; ++i)
                left = std::min<long>(left, o.points[i].x);
            for (int i = 0; i < o.n_points; ++i)
                out.points.emplace_back(o.points[i].x - left, o.points[i].y);
            outlines.push_back(std::move(out));
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    std::set<std::pair<uint16_t, uint16_t>> tied;
    for (size_t a = 0; a < outlines.size(); ++a)
        for (size_t b = a + 1; b < outlines.size(); ++b) {
            const Outline &x = outlines[a], &y = outlines[b];
            if (x.code != y.code && x.ends == y.ends && x.tags == y.tags && x.points == y.points) {
                tied.insert({x.code, y.code});
                tied.insert({y.code, x.code});
            }
        }
    return tied;
}

}  // namespace

std::vector<uint32_t> uprightClasses(const std::vector<ClassDef>& defs, std::u32string_view text);

TEST(Dictionaries, ValidUniqueAndLaidOut)
{
    for (DicId id : kDics) {
        const auto bytes = load(id);
        ASSERT_FALSE(bytes.empty()) << dicFileName(id);
        std::string err;
        EXPECT_TRUE(checkDictionary(id, bytes, &err)) << dicFileName(id) << ": " << err;
        PVS_DIC_INFO info{};
        PVS_TEMPLATE_LAYOUT layout{};
        ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), 4), dicIdBytes(id));
        EXPECT_EQ(info.header.dim, 90);
        EXPECT_EQ(info.header.axes, 12);
        EXPECT_EQ(info.header.first_len, 32);
        auto codes = [&](int g) {
            std::set<uint16_t> out;
            for (int t = 0; t < info.header.count[g]; ++t) {
                const uint8_t* tp =
                    bytes.data() + info.start[4 + g] + static_cast<uint32_t>(t) * layout.off[PVS_TL_SIZE];
                out.insert(pvs_be16(tp + 22));
                if (id == DicId::CardJp && g == 1) {
                    EXPECT_TRUE(pvs_be16(tp) & 0x1000);
                }
            }
            return out;
        };
        // Template group 1: exactly the digits and '-'; in the card dictionary they carry bit 0x1000.
        // The Japanese-English dictionary keeps in group 0, which the direction and card-type jobs
        // leave out, the ASCII shapes that read as text after a half turn ('o' among them).
        const std::set<uint16_t> digits{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-'};
        std::set<uint16_t> group0 = codes(0), group1 = codes(1);
        if (id == DicId::BigJe) {
            EXPECT_TRUE(group0.count('o')) << dicFileName(id);
            for (uint16_t c : group0) {
                EXPECT_TRUE(c > 0x20 && c < 0x7F) << c;
                if (digits.count(c)) group1.insert(c);
            }
        } else {
            EXPECT_TRUE(group0.empty()) << dicFileName(id);
        }
        EXPECT_EQ(group1, digits) << dicFileName(id);
        // Group 22, which only vertical lines read, is the Japanese-English dictionary's alone: the
        // vertical long mark, wave dash, leaders and brackets (--vertical-forms;
        // Trainer.VerticalFormsKeepTheirCodes).
        std::set<uint16_t> vertical;
        for (char32_t c : std::u32string(U"ー〜…‥「」『』〈〉《》"))
            vertical.insert(engineCode(c));
        EXPECT_EQ(codes(22), id == DicId::BigJe ? vertical : std::set<uint16_t>{}) << dicFileName(id);
    }
}

// Glyph-level top-1 accuracy on held-out fonts, degraded like a card photo.
TEST(Dictionaries, HeldOutAccuracy)
{
    const auto defs = allClasses(false, false);
    const PVS_DIC_HEADER header = featureHeader();
    // Floors under the measured top-1 figures. Kanji and kana with the Japanese-English dictionary:
    // 36-56 px 99.3 and 99.3 %, 27-32 px 94.6 and 94.4 % (Motoya L Cedar, M+). Latin letters and
    // digits: 98.0 % (URW Gothic; 97.6 % before the upright aspect and width weights took scale 72)
    // and 98.4 % (Caladea) of 496. URW Gothic draws 'l' and 'I' as one outline, so that one of the
    // two is always lost there (5 of its 10 misreadings); the second figure also counts a read as
    // right when the face draws the code read as the same outline as the truth (99.0 and 98.4 %),
    // and must reach 98 % in both faces.
    struct Measure {
        const char* font;
        bool japanese;
        int pxMin, pxMax;
        double gate;
        const char* oneOutline;  // the pairs of letters and digits the face draws as one outline
    };
    const Measure measures[] = {{"motoya-cedar", true, 36, 56, 98.5, ""},    {"mplus1", true, 36, 56, 98.5, ""},
                                {"motoya-cedar", true, 27, 32, 93.0, ""},    {"mplus1", true, 27, 32, 93.0, ""},
                                {"urw-gothic", false, 24, 48, 97.8, " I=l"}, {"caladea", false, 24, 48, 98.0, ""}};
    std::vector<uint32_t> jp, latin;
    for (uint32_t c = 0; c < defs.size(); ++c) {
        if (defs[c].italic) continue;
        if (isJapanese(defs[c].kind) && defs[c].kind != Kind::Symbol && defs[c].kind != Kind::Wide && c % 7 == 0)
            jp.push_back(c);
        if (defs[c].kind == Kind::Letter || (defs[c].kind == Kind::Digit && defs[c].ch != '-')) latin.push_back(c);
    }
    const auto bigje = load(DicId::BigJe), latinDic = load(DicId::Latin);
    ASSERT_FALSE(bigje.empty());
    ASSERT_FALSE(latinDic.empty());
    render::FontSet fonts;
    for (const Measure& m : measures) {
        std::string err;
        render::Font* font = fonts.get(m.font, &err);
        ASSERT_NE(font, nullptr) << err;
        const auto& classes = m.japanese ? jp : latin;
        // Kanji and kana eight to a line in class order. Latin lines as the words of a card: digits
        // and capitals among small letters, whose x-height the second pass measures against (a line
        // of digits or capitals alone is measured against their own height); each class eight times.
        struct Line {
            uint64_t seed;
            int px;
            std::vector<uint32_t> classes;
        };
        std::vector<Line> lines;
        const int sizes = m.pxMax - m.pxMin + 1;
        if (m.japanese) {
            for (size_t i = 0; i < classes.size(); i += 8) {
                const int n = static_cast<int>(lines.size());
                lines.push_back({777u + n, m.pxMin + n % sizes, {}});
                lines.back().classes.assign(classes.begin() + static_cast<long>(i),
                                            classes.begin() + static_cast<long>(std::min(classes.size(), i + 8)));
            }
        } else {
            std::vector<uint32_t> order;
            for (const bool small : {true, false})
                for (uint32_t c : classes)
                    if (((attributeWord(defs[c], false) & 0x2) != 0) == small) order.push_back(c);
            const size_t per = (order.size() + 7) / 8;
            for (int rep = 0; rep < 8; ++rep) {
                for (size_t i = 0; i < per; ++i) {
                    const int n = static_cast<int>(lines.size());
                    lines.push_back({777u + n, m.pxMin + (7 * n) % sizes, {}});
                    for (size_t k = i; k < order.size(); k += per)
                        lines.back().classes.push_back(order[k]);
                }
            }
        }
        std::vector<Sample> samples;
        for (const Line& l : lines) {
            LineJob job;
            job.seed = l.seed;
            job.px = l.px;
            job.spaced = !m.japanese;
            for (uint32_t c : l.classes)
                if (font->hasGlyph(defs[c].ch)) job.classes.push_back(c);
            harvestLine(*font, defs, job, header, samples);
        }
        Reader reader(m.japanese ? bigje : latinDic, m.japanese ? 0x2f000f : 0x2f, m.japanese ? 0xff0f : 0xff0e);
        ASSERT_TRUE(reader.ok);
        const auto tied =
            m.japanese ? std::set<std::pair<uint16_t, uint16_t>>{} : sameOutlines(font->info(), defs, classes);
        auto shown = [](uint16_t code) {
            return code > 0x20 && code < 0x7F ? std::string(1, static_cast<char>(code)) : std::to_string(code);
        };
        int ok = 0, okTied = 0;
        std::string misses;
        // The Latin preset re-scores the first pass's results against the baselines.
        for (const Sample& s : samples) {
            const uint16_t read = reader.top(s, !m.japanese && s.has0), truth = defs[s.cls].code;
            ok += read == truth;
            okTied += read == truth || tied.count({truth, read}) > 0;
            if (read != truth) misses += " " + render::toUtf8(std::u32string(1, defs[s.cls].ch)) + ">" + shown(read);
        }
        ASSERT_GT(samples.size(), classes.size() * 9 / 10) << m.font;
        const double pct = 100.0 * ok / static_cast<double>(samples.size());
        std::printf("%s %d-%d px: top-1 %.1f %% of %zu; misread (truth>code read):%s\n", m.font, m.pxMin, m.pxMax, pct,
                    samples.size(), misses.c_str());
        EXPECT_GE(pct, m.gate) << m.font << " " << m.pxMin << "-" << m.pxMax << " px";
        if (m.japanese) continue;
        std::string pairs;
        for (const auto& [a, b] : tied)
            if (a < b) pairs += " " + shown(a) + "=" + shown(b);
        const double pctTied = 100.0 * okTied / static_cast<double>(samples.size());
        std::printf("%s %d-%d px: top-1 with one-outline glyphs tied %.1f %% of %zu; one outline:%s\n", m.font, m.pxMin,
                    m.pxMax, pctTied, samples.size(), pairs.empty() ? " none" : pairs.c_str());
        EXPECT_EQ(pairs, m.oneOutline) << m.font;
        EXPECT_GE(pctTied, 98.0) << m.font << " " << m.pxMin << "-" << m.pxMax << " px";
    }
}

// The size pairs told apart by the Japanese-English dictionary, read in one pass against the
// line's maximum character height, on lines as Japanese cards hold them in held-out faces:
// ASCII lines of the Latin pairs' members among other letters and digits, and lines of the
// small and large kana among kanji.
TEST(Dictionaries, SizePairsToldApart)
{
    const auto defs = allClasses(false, false);
    const PVS_DIC_HEADER header = featureHeader();
    const std::u32string latinPairs = U"oOcCsSvVwWxXzZ";
    const std::u32string kanaPairs =
        U"ぁあぃいぅうぇえぉおっつゃやゅゆょよァアィイゥウェエォオッツャヤュユョヨヵカヶケゎわヮワ";
    std::map<uint16_t, uint16_t> partner;
    for (const std::u32string* pairs : {&latinPairs, &kanaPairs})
        for (size_t i = 0; i + 1 < pairs->size(); i += 2) {
            partner[engineCode((*pairs)[i])] = engineCode((*pairs)[i + 1]);
            partner[engineCode((*pairs)[i + 1])] = engineCode((*pairs)[i]);
        }
    struct Face {
        const char* font;
        bool kana;
    };
    const Face faces[] = {{"urw-gothic", false},   {"caladea", false}, {"mplus1", false},
                          {"motoya-cedar", false}, {"mplus1", true},   {"motoya-cedar", true}};
    Reader reader(load(DicId::BigJe), 0x2f000f, 0xff0f);
    ASSERT_TRUE(reader.ok);
    render::FontSet fonts;
    long told[2] = {0, 0}, apart[2] = {0, 0};
    for (const Face& face : faces) {
        std::string err;
        render::Font* font = fonts.get(face.font, &err);
        ASSERT_NE(font, nullptr) << err;
        // Each line: five members and three of the other characters, put where the line number says.
        const std::u32string& members = face.kana ? kanaPairs : latinPairs;
        const std::u32string others = face.kana ? U"東京都港区" : U"Tky0193Ag";
        std::vector<Sample> samples;
        int line = 0;
        for (int px : {20, 24, 28, 34, 42, 52}) {
            for (size_t at = 0; at < members.size(); at += 5, ++line) {
                std::u32string text = members.substr(at, 5);
                text.insert(static_cast<size_t>(line) % (text.size() + 1),
                            others.substr(static_cast<size_t>(line) % 4, 3));
                LineJob job;
                job.seed = 900 + static_cast<uint64_t>(line);
                job.px = px;
                job.spaced = !face.kana;
                job.classes = uprightClasses(defs, text);
                harvestLine(*font, defs, job, header, samples);
            }
        }
        long faceTold = 0, faceApart = 0;
        for (const Sample& s : samples) {
            const uint16_t code = defs[s.cls].code, top = reader.top(s, false);
            const auto it = partner.find(code);
            if (it == partner.end() || (top != code && top != it->second)) continue;
            ++faceTold;
            faceApart += top == code;
        }
        std::printf("%s %s: size pairs told apart %ld of %ld\n", face.font, face.kana ? "kana" : "Latin", faceApart,
                    faceTold);
        ASSERT_GT(faceTold, static_cast<long>(members.size()) * 4) << face.font;
        told[face.kana] += faceTold;
        apart[face.kana] += faceApart;
    }
    const double latin = 100.0 * apart[0] / told[0], kana = 100.0 * apart[1] / told[1];
    std::printf("size pairs told apart: Latin %.1f %%, kana %.1f %%\n", latin, kana);
    // Floors under the measured figures (Latin 98.9 %, kana 98.7 %; with the shape models of
    // every line and plain weights 82.5 and 97.3 %, with those of every line for o/O 96.5 %
    // Latin): the rest are URW Gothic's 'X', 'c' and 'z' at 20-34 px and M+'s small ュ and ョ.
    EXPECT_GE(latin, 98.5);
    EXPECT_GE(kana, 98.5);
}

// The upright classes of the characters of a text.
std::vector<uint32_t> uprightClasses(const std::vector<ClassDef>& defs, std::u32string_view text)
{
    std::vector<uint32_t> out;
    for (char32_t ch : text) {
        for (uint32_t c = 0; c < defs.size(); ++c)
            if (defs[c].ch == ch && !defs[c].italic) out.push_back(c);
    }
    return out;
}

// The line recogniser's boxes of a word in DejaVu Sans, photo-like, at each size and seed.
std::vector<CutSample> cutWord(const LinePreset& preset, DicId id, const std::vector<uint32_t>& word,
                               std::initializer_list<int> sizes, std::initializer_list<uint64_t> seeds, bool turned,
                               LineCount* count)
{
    std::vector<CutSample> cuts;
    const auto defs = allClasses(false, false);
    const auto bytes = load(id);
    render::FontSet fonts;
    std::string err;
    render::Font* font = fonts.get("dejavu-sans", &err);
    if (bytes.empty() || font == nullptr) {
        ADD_FAILURE() << "no dictionary or font " << err;
        return cuts;
    }
    LineRecogniser rec(preset, bytes.data());
    for (int px : sizes) {
        for (uint64_t seed : seeds) {
            LineJob job;
            job.seed = seed;
            job.px = px;
            job.spaced = true;
            job.classes = word;
            rec.harvest(*font, defs, job, featureHeader(), turned, cuts, count);
        }
    }
    return cuts;
}

// The trainer's second phase: the line recogniser's boxes of a rendered line, told apart
// into genuine boxes (one character's ink) and mis-cut ones.
TEST(Trainer, RecogniserBoxesOfARenderedLine)
{
    const std::vector<uint32_t> word = uprightClasses(allClasses(false, false), U"Vantrel2026");
    ASSERT_EQ(word.size(), 11u);
    LineCount count;
    const std::vector<CutSample> cuts =
        cutWord(kLatinLines, DicId::Latin, word, {24, 32, 40}, {11, 12, 13}, false, &count);
    const size_t boxes = cuts.size();
    for (const CutSample& c : cuts)
        EXPECT_NE(std::find(word.begin(), word.end(), c.cls), word.end());
    std::printf("%ld characters, %ld genuine boxes, %ld mis-cut\n", count.truth, count.genuine, count.miscut);
    EXPECT_EQ(count.truth, 9 * 11);
    EXPECT_EQ(static_cast<size_t>(count.genuine + count.miscut), boxes);
    // Photo-like lines: most characters still come out as one box of their own.
    EXPECT_GE(count.genuine, count.truth * 2 / 3);
}

// Above the knee the ranks climb `slope` times as fast; below it the table is unchanged.
TEST(Trainer, RankTableKneeAndSlope)
{
    std::vector<int32_t> genuine;
    for (int i = 0; i < 5000; ++i)
        genuine.push_back(1000 + (i * 7919) % 40000);
    const auto plain = rankTable(genuine, 40.0);
    const auto steep = rankTable(genuine, 40.0, 40, 4);
    for (int r = 0; r <= 40; ++r)
        EXPECT_EQ(steep[r], plain[r]) << r;
    for (int k = 1; 40 + 4 * k < 512; ++k)
        EXPECT_EQ(steep[40 + 4 * k], plain[40 + k]) << k;
    for (int r = 2; r < 512; ++r) {
        EXPECT_GT(steep[r], steep[r - 1]) << r;
        EXPECT_LE(steep[r], plain[r]) << r;
    }
}

// Lines read upside down give no genuine box, and their boxes score worse than upright ones
// against the Japanese-English dictionary the direction job reads with.
TEST(Trainer, LinesTurnedUpsideDown)
{
    const std::vector<uint32_t> word = uprightClasses(allClasses(false, false), U"RegardsKept7");
    ASSERT_EQ(word.size(), 12u);
    long genuine[2] = {0, 0}, n[2] = {0, 0}, score[2] = {0, 0};
    for (bool turned : {false, true}) {
        LineCount count;
        const std::vector<CutSample> cuts =
            cutWord(kJapaneseLines, DicId::BigJe, word, {36}, {21, 22, 23}, turned, &count);
        for (const CutSample& c : cuts) {
            EXPECT_EQ(c.turned, turned);
            genuine[turned] += c.genuine;
            score[turned] += c.score;
        }
        n[turned] = static_cast<long>(cuts.size());
    }
    ASSERT_GT(n[0], 0);
    ASSERT_GT(n[1], 0);
    EXPECT_EQ(genuine[1], 0);
    EXPECT_GT(genuine[0], n[0] / 2);
    const long upright = score[0] / n[0], upsideDown = score[1] / n[1];
    std::printf("average first score: upright %ld, upside down %ld\n", upright, upsideDown);
    EXPECT_GT(upsideDown, 100);
    EXPECT_GT(upsideDown, upright + 40);
}

TEST(Trainer, TwoRunsGiveIdenticalBytes)
{
    const fs::path base = fs::temp_directory_path() / ("vantrel-train-test-" + std::to_string(::getpid()));
    const std::string exe = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-train";
    for (const char* run : {"a", "b"}) {
        const std::string cmd =
            exe + " --quick --threads 2 --reps-latin 2 --out " + (base / run).string() + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    for (DicId id : kDics) {
        const auto a = readFile(base / "a" / dicFileName(id)), b = readFile(base / "b" / dicFileName(id));
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b) << dicFileName(id);
    }
    fs::remove_all(base);
}

// Vertical forms (--reps-vertical): group 22 holds the vertical forms of group 21 under the same
// codes and the turned ASCII marks under their single-byte codes ('-' among the quick classes).
// The check lets a code of group 22 stand beside its upright form for the turned marks only: a
// template of group 22 recoded as another code of the vertical mask, or as a second turned mark,
// is refused.
TEST(Trainer, VerticalFormsKeepTheirCodes)
{
    const fs::path base = fs::temp_directory_path() / ("vantrel-train-vertical-" + std::to_string(::getpid()));
    const std::string exe = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-train";
    const std::string cmd = exe +
                            " --quick --threads 2 --reps-latin 2 --reps-vertical 4 --vertical-forms ー「- --out " +
                            base.string() + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto bytes = readFile(base / dicFileName(DicId::BigJe));
    fs::remove_all(base);
    ASSERT_FALSE(bytes.empty());
    std::string err;
    EXPECT_TRUE(checkDictionary(DicId::BigJe, bytes, &err)) << err;
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    ASSERT_EQ(pvs_dicread(bytes.data(), &info, &layout), 0);
    auto codeAt = [&](int g, int t) {
        return info.start[4 + g] + static_cast<uint32_t>(t) * layout.off[PVS_TL_SIZE] + layout.off[PVS_TL_CODE];
    };
    std::set<uint16_t> wide, vertical;
    for (int t = 0; t < info.header.count[21]; ++t)
        wide.insert(pvs_be16(bytes.data() + codeAt(21, t)));
    for (int t = 0; t < info.header.count[22]; ++t)
        vertical.insert(pvs_be16(bytes.data() + codeAt(22, t)));
    EXPECT_EQ(wide, (std::set<uint16_t>{0x815B, 0x8175}));
    EXPECT_EQ(vertical, (std::set<uint16_t>{'-', 0x815B, 0x8175}));
    // A vertical form of group 21 recoded: as built, as katakana A (group 16), as 'o' (an ASCII
    // letter of the vertical mask), as '-' (a second turned mark).
    int at = -1;
    for (int t = 0; t < info.header.count[22] && at < 0; ++t)
        if (pvs_be16(bytes.data() + codeAt(22, t)) == 0x815B) at = t;
    ASSERT_GE(at, 0);
    struct Case {
        uint16_t code;
        bool accepted;
    };
    for (const Case& c : {Case{0x815B, true}, Case{0x8341, false}, Case{'o', false}, Case{'-', false}}) {
        std::vector<uint8_t> recoded = bytes;
        recoded[codeAt(22, at)] = static_cast<uint8_t>(c.code >> 8);
        recoded[codeAt(22, at) + 1] = static_cast<uint8_t>(c.code & 0xFF);
        err.clear();
        EXPECT_EQ(checkDictionary(DicId::BigJe, recoded, &err), c.accepted) << std::hex << c.code << ": " << err;
        if (!c.accepted) {
            EXPECT_NE(err.find("twice"), std::string::npos) << err;
        }
    }
}

TEST(Trainer, CacheServesAnUnchangedRun)
{
    const fs::path base = fs::temp_directory_path() / ("vantrel-train-cache-" + std::to_string(::getpid()));
    const std::string exe = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-train";
    for (const char* run : {"a", "b"}) {
        const std::string cmd = exe + " --quick --threads 2 --reps-latin 2 --cache " + (base / "cache").string() +
                                " --out " + (base / run).string() + " > " + (base / run).string() + ".log";
        fs::create_directories(base);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    const auto log = readFile(base / "b.log");
    EXPECT_NE(std::string(log.begin(), log.end()).find("taken from the cache"), std::string::npos);
    for (DicId id : kDics)
        EXPECT_EQ(readFile(base / "a" / dicFileName(id)), readFile(base / "b" / dicFileName(id)));
    fs::remove_all(base);
}
