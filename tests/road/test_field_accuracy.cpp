// Field accuracy of the whole card road: card photos rendered with held-out fonts go through
// the pixel block and the recognition driver, and the result file is checked against the
// card's field values, per language, style and category.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "EvNote.h"
#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"
#include "field_measure.h"
#include "render/card.h"

namespace {

using namespace vantrel::render;
using namespace vantrel::road;

enum class Style { Clean, Photo, LightOnDark, Turned };

struct Language {
    const char *name;
    CardStyle card;
    bool japaneseDriver;
    std::vector<const char *> fonts;  // held out of training
};

const Language kLanguages[] = {
    {"jp-horizontal", CardStyle::Japanese, true, {"motoya-cedar", "mplus1", "mplus2", "mplus1-bold"}},
    {"jp-vertical", CardStyle::JapaneseVertical, true, {"motoya-cedar", "mplus1", "mplus2", "mplus1-bold"}},
    {"latin", CardStyle::Latin, false, {"urw-gothic", "caladea", "urw-gothic-bold", "caladea-bold"}},
};

const struct {
    Style style;
    const char *name;
} kStyles[] = {
    {Style::Clean, "clean"},
    {Style::Photo, "photo"},
    {Style::LightOnDark, "light-on-dark"},
    {Style::Turned, "turned"},
};

// 48 cards a group: one field is about 2 % of its category, so one flipped character no
// longer moves a figure past its floor.
constexpr int kCardsPerGroup = 48;

Degradation degradationFor(Style style, int index, uint64_t seed)
{
    Degradation d;
    d.seed = seed;
    switch (style) {
    case Style::Clean:
        break;
    case Style::Photo:
        d = photoDegradation(seed, 1.0, 0.0);
        d.margin = 40;
        d.surround = 60 + 10 * (index % 4);
        d.keystone = 0.01 * (index % 3);
        break;
    case Style::LightOnDark:
        d.invert = true;
        break;
    case Style::Turned:
        d.quarterTurns = 1 + index % 3;
        break;
    }
    return d;
}

// Each line in the given font where it has every character (some held-out fonts miss the
// postal mark, for one); the other lines keep the font the card was made with.
void setFont(PageSpec &pageSpec, const char *font, FontSet &fonts)
{
    Font *f = fonts.get(font, nullptr);
    if (f == nullptr) return;
    for (LineSpec &line : pageSpec.lines) {
        const std::u32string text = fromUtf8(line.text);
        if (std::all_of(text.begin(), text.end(), [&](char32_t c) { return c == U' ' || f->hasGlyph(c); }))
            line.font = font;
    }
}

// The post list after the last post call, every character with its candidates in order
// (VANTREL_ROAD_CANDIDATES=1 prints it with a missed card; VANTREL_ROAD_STAGES=1 judges
// each missed e-mail and web address by the stage that lost it).
struct PostString {
    unsigned category = 0;
    std::vector<std::vector<QString>> chars;
};
std::vector<PostString> postList;
std::string earlierPostLists;  // the lists of the earlier post calls of the card, as text
std::map<std::string, std::map<std::string, int>> stageCounts;  // "language style category" -> stage -> misses

std::string postListText();

// One candidate code (high byte first) as text; a space as "_", other control bytes by number.
QString candidateText(const MO_UINT8 *code)
{
    if (code[0] == 0 && code[1] == ' ') return "_";
    if (code[0] == 0 && (code[1] < 0x20 || code[1] > 0x7E)) return QString("#%1").arg(code[1]);
    return EvNote::decodeCp932(code[0] != 0 ? QByteArray(reinterpret_cast<const char *>(code), 2)
                                            : QByteArray(1, static_cast<char>(code[1])));
}

// One character as " first(others)".
std::string charText(const std::vector<QString> &cands)
{
    std::string text = " ";
    for (size_t c = 0; c < cands.size(); ++c) {
        if (c == 1) text += "(";
        text += cands[c].toStdString();
    }
    if (cands.size() > 1) text += ")";
    return text;
}

// The candidates of character k of string s, through a pair of the engine's getters (recognised
// strings or post list).
std::vector<QString> candidatesOf(MO_HANDLE h, MO_INT32 (*count)(MO_HANDLE, MO_INT32 *, MO_INT32, MO_INT32),
                                  MO_INT32 (*get)(MO_HANDLE, MO_UINT8 *, MO_INT32, MO_INT32, MO_INT32), MO_INT32 s,
                                  MO_INT32 k)
{
    MO_INT32 candidates = 0;
    count(h, &candidates, s, k);
    std::vector<QString> cands;
    for (MO_INT32 c = 0; c < candidates; ++c) {
        MO_UINT8 code[4] = {};
        get(h, code, s, k, c);
        cands.push_back(candidateText(code));
    }
    return cands;
}

MO_INT32 postAndKeep(MO_HANDLE h, MO_INT32 all, MO_INT32 decide, MO_UINT32 request, MO_INT32 count, MO_INT32 index)
{
    const NcafEngine &e = ncafEngine();
    if (postList.empty() && earlierPostLists.empty()) {
        // the recognised strings as the first post call finds them
        earlierPostLists += "  recognised:\n";
        for (MO_INT32 j = 0; j < count; ++j) {
            MO_INT32 chars = 0;
            if (e.ocr_get_num(h, &chars, j) != 0) continue;
            earlierPostLists += "   " + std::to_string(j) + ":";
            for (MO_INT32 k = 0; k < chars; ++k)
                earlierPostLists += charText(candidatesOf(h, e.ocr_get_candidate_num, e.ocr_get_char, j, k));
            earlierPostLists += "\n";
        }
    }
    const MO_INT32 ret = e.post(h, all, decide, request, count, index);
    MO_INT32 strings = 0;
    if (!postList.empty()) earlierPostLists += postListText();
    postList.clear();
    if (ret != 0 || e.post_get_dtstr_num(h, &strings) != 0) return ret;
    for (MO_INT32 u = 0; u < strings; ++u) {
        PostString ps;
        MO_UINT32 category = 0;
        MO_INT32 chars = 0;
        e.post_get_category(h, &category, u);
        e.post_get_char_num(h, &chars, u);
        ps.category = category;
        for (MO_INT32 k = 0; k < chars; ++k)
            ps.chars.push_back(candidatesOf(h, e.post_get_candidate_num, e.post_get_char, u, k));
        postList.push_back(ps);
    }
    return ret;
}

std::string postListText()
{
    std::string text = "  post list:\n";
    for (size_t u = 0; u < postList.size(); ++u) {
        text += "   " + std::to_string(u) + " cat " + std::to_string(postList[u].category) + ":";
        for (const std::vector<QString> &cands : postList[u].chars)
            text += charText(cands);
        text += "\n";
    }
    return text;
}

// Stage that lost a missed field, judged on the post string nearest to the truth: "line" (no
// string near it), "cut" (characters merged, split or lost), "classifier" (a character whose
// candidates miss the truth), "candidate" (every wrong character holds the truth among its
// other candidates: a rule could have chosen it), "category" (right characters, other
// category) or "normalisation" (right string and category, yet the field differs: a label left, say).
struct Stage {
    std::string name;
    std::string detail;  // the wrong stretches, truth -> read
};

Stage stageOfMiss(const std::string &category, const std::string &truthText)
{
    unsigned bit = 0;
    for (unsigned k = 0; k < std::size(kCategories); ++k)
        if (category == kCategories[k]) bit = kCategoryValues[k];
    const std::u32string truth = comparable(category, QString::fromStdString(truthText));
    struct Char {
        char32_t first;
        std::u32string others;
    };
    size_t bestDistance = truth.size() + 1;
    std::vector<Char> best;
    unsigned bestCategory = 0;
    for (const PostString &ps : postList) {
        std::vector<Char> chars;
        for (const std::vector<QString> &cands : ps.chars) {
            if (cands.empty()) continue;
            const std::u32string first = comparable(category, cands[0] == "_" ? QString() : cands[0]);
            if (first.size() != 1) continue;
            Char c{first[0], {}};
            for (size_t k = 1; k < cands.size(); ++k)
                c.others += comparable(category, cands[k]);
            chars.push_back(c);
        }
        std::u32string text;
        for (const Char &c : chars)
            text.push_back(c.first);
        const size_t d = edits(text, truth);
        if (d < bestDistance || (d == bestDistance && ps.category == bit)) {
            bestDistance = d;
            best = chars;
            bestCategory = ps.category;
        }
    }
    if (bestDistance * 2 > truth.size()) return {"line", ""};
    // Alignment of the string's characters with the truth; a wrong character costs 1, the
    // string's characters before and after the field (a label, say) cost nothing.
    const size_t n = best.size(), m = truth.size();
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
        d[i][0] = 0;
    for (size_t j = 0; j <= m; ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (best[i - 1].first == truth[j - 1] ? 0 : 1)});
    bool cut = false, classifier = false, candidate = false;
    std::u32string read, want, detail;
    auto flush = [&] {
        if (read.empty() && want.empty()) return;
        detail = want + U"->" + read + (detail.empty() ? U"" : U" ") + detail;
        read.clear();
        want.clear();
    };
    size_t i = n, j = m;
    for (size_t k = 0; k < n; ++k)
        if (d[k][m] < d[i][m]) i = k;
    while (j > 0) {
        if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (best[i - 1].first == truth[j - 1] ? 0 : 1)) {
            if (best[i - 1].first == truth[j - 1]) {
                flush();
            } else {
                if (best[i - 1].others.find(truth[j - 1]) != std::u32string::npos)
                    candidate = true;
                else
                    classifier = true;
                read.insert(read.begin(), best[i - 1].first);
                want.insert(want.begin(), truth[j - 1]);
            }
            --i;
            --j;
        } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
            cut = true;
            read.insert(read.begin(), best[i - 1].first);
            --i;
        } else {
            cut = true;
            want.insert(want.begin(), truth[j - 1]);
            --j;
        }
    }
    flush();
    const std::string text = QString::fromUcs4(detail.data(), static_cast<qsizetype>(detail.size())).toStdString();
    if (cut) return {"cut", text};
    if (classifier) return {"classifier", text};
    if (candidate) return {"candidate", text};
    if (bestCategory != bit) return {"category", text};
    return {"normalisation", text};
}

// The result file of one card photo through the chosen driver.
QString recognise(const cv::Mat &page, bool japanese, const QByteArray &home)
{
    postList.clear();
    earlierPostLists.clear();
    if (std::getenv("VANTREL_ROAD_CANDIDATES") != nullptr || std::getenv("VANTREL_ROAD_STAGES") != nullptr) {
        NcafEngine dumping = ncafEngine();
        dumping.post = postAndKeep;
        return vantrel::road::recognise(page, japanese, home, &dumping);
    }
    return vantrel::road::recognise(page, japanese, home);
}

using Table = std::map<std::string, std::map<std::string, std::map<std::string, Score>>>;  // language, style, category

Table measured()
{
    Table t;
    QTemporaryDir home;
    const QByteArray homePath = home.path().toUtf8();
    FontSet fonts;
    // VANTREL_ROAD_MISSES=1 prints truth and result of every missed field and the result file
    // of its card; VANTREL_ROAD_STYLE=clean limits the run to one style; VANTREL_ROAD_SEED=N
    // and VANTREL_ROAD_CARDS=N draw other cards than the gated ones (for looking at misses
    // away from the gated set; the gates hold for the default set only).
    const bool dumpMisses = std::getenv("VANTREL_ROAD_MISSES") != nullptr;
    const bool stages = std::getenv("VANTREL_ROAD_STAGES") != nullptr;
    const char *onlyStyle = std::getenv("VANTREL_ROAD_STYLE");
    const char *imageDir = std::getenv("VANTREL_ROAD_IMAGES");  // with VANTREL_ROAD_MISSES: missed pages as PNG
    const char *seedText = std::getenv("VANTREL_ROAD_SEED");
    const uint64_t baseSeed = seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : 7001;
    const char *cardsText = std::getenv("VANTREL_ROAD_CARDS");
    const int cards = cardsText != nullptr ? std::clamp(std::atoi(cardsText), 1, 200) : kCardsPerGroup;
    for (const Language &lang : kLanguages) {
        for (const auto &st : kStyles) {
            if (onlyStyle != nullptr && std::string(onlyStyle) != st.name) continue;
            for (int i = 0; i < cards; ++i) {
                const char *font = lang.fonts[static_cast<size_t>(i) % lang.fonts.size()];
                const uint64_t seed = baseSeed + 131 * static_cast<uint64_t>(i) + 17 * static_cast<uint64_t>(st.style);
                Card card;
                Page page;
                std::string error;
                // a vertical card stands: drawn across, its sideways e-mail address would be too small to read
                const bool standing = lang.card == CardStyle::JapaneseVertical;
                if (!makeCard(lang.card, seed, standing ? 960 : 1600, standing ? 1600 : 960, lang.fonts[0], fonts,
                              &card, &error)) {
                    ADD_FAILURE() << lang.fonts[0] << ": " << error;
                    continue;
                }
                setFont(card.pageSpec, font, fonts);
                card.pageSpec.degradation = degradationFor(st.style, i, seed);
                if (!renderPage(card.pageSpec, fonts, &page, &error)) {
                    ADD_FAILURE() << error;
                    continue;
                }
                const QString result = recognise(page.image, lang.japaneseDriver, homePath);
                const auto values = labelled(result);
                bool missed = false;
                for (const auto &[category, truth] : card.fields) {
                    const auto it = values.find(category);
                    const Score s = score(category, truth, it == values.end() ? std::vector<QString>{} : it->second);
                    t[lang.name][st.name][category].add(s);
                    if (s.fields != 1 || s.exact != 0) continue;
                    Stage stage;
                    if (stages && category != "TEL" && category != "FAX" && category != "ZIPCODE") {
                        stage = stageOfMiss(category, truth);
                        ++stageCounts[std::string(lang.name) + " " + st.name + " " + category][stage.name];
                    }
                    if (!dumpMisses) continue;
                    if (!missed) std::printf("MISS %s %s card %d font %s\n", lang.name, st.name, i, font);
                    missed = true;
                    std::printf("  %-10s truth [%s] got", category.c_str(), truth.c_str());
                    if (it != values.end())
                        for (const QString &v : it->second)
                            std::printf(" [%s]", v.toUtf8().constData());
                    if (!stage.name.empty()) std::printf(" stage %s %s", stage.name.c_str(), stage.detail.c_str());
                    std::printf("\n");
                }
                if (missed) std::printf("  result:\n%s\n", result.toUtf8().constData());
                if (missed && imageDir != nullptr) {
                    const cv::Mat &m = page.image;
                    QImage(m.data, m.cols, m.rows, static_cast<qsizetype>(m.step), QImage::Format_Grayscale8)
                        .save(QString("%1/%2-%3-%4.png").arg(imageDir, lang.name, st.name).arg(i));
                }
                if (missed && std::getenv("VANTREL_ROAD_CANDIDATES") != nullptr)
                    std::fputs((earlierPostLists + postListText()).c_str(), stdout);
            }
        }
    }
    for (const auto &[group, counts] : stageCounts) {
        std::printf("stages %s:", group.c_str());
        for (const auto &[stage, count] : counts)
            std::printf(" %s %d", stage.c_str(), count);
        std::printf("\n");
    }
    return t;
}

void report(const Table &t)
{
    std::string text = "field accuracy: exact share % / character accuracy % (fields)\n";
    char line[160];
    for (const auto &[lang, styles] : t) {
        for (const auto &[style, categories] : styles) {
            Score all;
            text += lang + " " + style + ":\n";
            for (const char *c : kCategories) {
                const auto it = categories.find(c);
                if (it == categories.end()) continue;
                all.add(it->second);
                std::snprintf(line, sizeof line, "  %-10s %5.1f / %5.1f (%d)\n", c, it->second.exactShare(),
                              it->second.charShare(), it->second.fields);
                text += line;
            }
            std::snprintf(line, sizeof line, "  %-10s %5.1f / %5.1f (%d)\n", "all", all.exactShare(), all.charShare(),
                          all.fields);
            text += line;
        }
    }
    std::fputs(text.c_str(), stdout);
    std::ofstream(std::string(VANTREL_BINARY_DIR) + "/road-field-accuracy.txt") << text;
}

TEST(FieldAccuracy, Normalisation)
{
    EXPECT_EQ(normalised(QString::fromUtf8("ＡＢＣ　１２３ x")), U"ABC123x");
    EXPECT_EQ(comparable("TEL", QString::fromUtf8("０３-1234-5678")), U"0312345678");
    EXPECT_EQ(score("ADDRESS", "1 Main St Portland", {"1 Main St", "Portland"}).exact, 1);
    EXPECT_EQ(score("ADDRESS", "西宮原6-2-22", {QString::fromUtf8("西宮原六ー二ー二二")}).exact, 1);
    EXPECT_EQ(score("ADDRESS", "西宮原6-2-22", {QString::fromUtf8("西宮原六|ニ|ニニ")}).exact, 0);
    const Score near = score("NAME", "abcd", {"abed"});
    EXPECT_EQ(near.exact, 0);
    EXPECT_EQ(near.right, 3);
    EXPECT_EQ(score("URL", "www.a.example", {}).right, 0);
}

struct Gate {
    const char *language;
    const char *category;
    double exact;  // least exact share on clean cards, %
    double chars;  // least character accuracy on clean cards, %
};

// What the road reaches on clean cards now (the aim: telephone, e-mail and URL 85 % exact,
// name and company 75 %); raise these as the page jobs and the field analysis improve.
const Gate kGates[] = {
    {"jp-horizontal", "TEL", 100.0, 100.0},
    {"jp-horizontal", "FAX", 100.0, 100.0},
    {"jp-horizontal", "E-MAIL", 100.0, 100.0},
    {"jp-horizontal", "URL", 100.0, 100.0},
    {"jp-horizontal", "ZIPCODE", 100.0, 100.0},
    {"jp-horizontal", "ADDRESS", 100.0, 100.0},
    {"jp-horizontal", "NAME", 100.0, 100.0},
    {"jp-horizontal", "COMPANY", 93.0, 99.0},
    {"jp-horizontal", "DEPARTMENT", 100.0, 100.0},
    {"jp-horizontal", "TITLE", 97.0, 96.0},
    {"jp-vertical", "TEL", 91.0, 98.0},
    {"jp-vertical", "ZIPCODE", 93.0, 98.0},
    {"jp-vertical", "ADDRESS", 91.0, 98.5},
    {"jp-vertical", "NAME", 100.0, 100.0},
    {"jp-vertical", "COMPANY", 95.0, 99.5},
    {"jp-vertical", "DEPARTMENT", 79.0, 96.0},
    {"jp-vertical", "TITLE", 100.0, 100.0},
    {"jp-vertical", "E-MAIL", 100.0, 100.0},
    {"latin", "TEL", 100.0, 100.0},
    {"latin", "FAX", 100.0, 100.0},
    {"latin", "E-MAIL", 93.0, 99.5},
    {"latin", "URL", 95.0, 99.5},
    {"latin", "ADDRESS", 95.0, 99.8},
    {"latin", "NAME", 99.0, 99.5},
    {"latin", "COMPANY", 97.0, 99.5},
    {"latin", "DEPARTMENT", 99.0, 99.5},
    {"latin", "TITLE", 97.0, 99.5},
};

TEST(FieldAccuracy, PerLanguageAndStyleWithCleanCardGates)
{
    const Table &t = measured();
    report(t);
    EXPECT_EQ(t.size(), std::size(kLanguages));
    if (std::getenv("VANTREL_ROAD_SEED") != nullptr || std::getenv("VANTREL_ROAD_CARDS") != nullptr) return;
    for (const Gate &g : kGates) {
        SCOPED_TRACE(std::string(g.language) + " " + g.category);
        const auto lang = t.find(g.language);
        ASSERT_NE(lang, t.end());
        const auto clean = lang->second.find("clean");
        ASSERT_NE(clean, lang->second.end());
        const auto cat = clean->second.find(g.category);
        ASSERT_NE(cat, clean->second.end());
        EXPECT_GE(cat->second.exactShare(), g.exact);
        EXPECT_GE(cat->second.charShare(), g.chars);
    }
}

}  // namespace
