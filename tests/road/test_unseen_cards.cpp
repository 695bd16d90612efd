// Field accuracy on the second held-out card set (faces nothing trains or tunes on, layouts
// unlike the renderer's cards): per group and style, per field, beside the aims.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "field_measure.h"
#include "unseen_cards.h"

namespace {

using namespace vantrel::render;
using namespace vantrel::road;

// Aims: every field of a group exact on 95 % of clean and 90 % of photo-like cards; mail and
// web addresses on 95 % of clean cards.
constexpr double kAimClean = 95.0, kAimPhoto = 90.0, kAimAddressClean = 95.0;

// Scores gathered over the whole set. byField is keyed by group name, style ("clean" or "photo")
// and field; byGroup pools every field of a group and style. Both are filled together for each
// scored field, so any group and style present in one is present in the other.
struct Measured {
    std::map<std::string, std::map<std::string, std::map<std::string, Score>>> byField;  // group, style, field
    std::map<std::string, std::map<std::string, Score>> byGroup;                         // group, style
};

// Reads every card of the set.
Measured measure()
{
    // The temporary directory lives until measure returns. Its path is handed to recognise for
    // every card, and the directory is removed when home goes out of scope.
    Measured m;
    QTemporaryDir home;
    const QByteArray homePath = home.path().toUtf8();
    FontSet fonts;
    // Read once. With VANTREL_UNSEEN_MISSES set, every scored field that was not read exactly is
    // printed through printMiss.
    const bool dumpMisses = std::getenv("VANTREL_UNSEEN_MISSES") != nullptr;
    for (const auto &g : kUnseenGroups) {
        const std::vector<std::string> faces = openedUnseenFaces(g.group, fonts);
        // A group with none of its faces opened contributes nothing, not even an empty entry, so
        // the size check in FieldExactRatesAboveFloors fails for it.
        if (faces.empty()) continue;
        // Each card index is rendered twice, clean then photo-like. renderUnseenCard gives the two
        // different seeds, so they carry different people.
        for (const bool photo : {false, true}) {
            const char *style = photo ? "photo" : "clean";
            for (int i = 0; i < kUnseenCardsPerGroup; ++i) {
                Card card;
                Page page;
                std::string face, variant, error;
                // A card that cannot be made or rendered is reported and left out of every total.
                if (!renderUnseenCard(g.group, i, photo, faces, fonts, &card, &page, &face, &variant, &error)) {
                    ADD_FAILURE() << g.name << " card " << i << ": " << error;
                    continue;
                }
                // VANTREL_UNSEEN_SAVE=DIR: every page as DIR/GROUP-STYLE-N.png, for the line tools
                if (const char *dir = std::getenv("VANTREL_UNSEEN_SAVE"))
                    cv::imwrite(std::string(dir) + "/" + g.name + "-" + style + "-" + std::to_string(i) + ".png",
                                page.image);
                const QString result = recognise(page.image, g.japaneseDriver, homePath);
                // values maps a field name to the strings the reader gave under that label.
                const auto values = labelled(result);
                // VANTREL_UNSEEN_DUMP: every card's whole result
                if (std::getenv("VANTREL_UNSEEN_DUMP"))
                    std::printf("CARD %s %s %d %s\n%s\n", g.name, style, i, face.c_str(), result.toUtf8().constData());
                // Reset for each card; printMiss takes it by address across that card's fields.
                bool missed = false;
                for (const auto &[field, truth] : card.fields) {
                    const auto it = values.find(field);
                    // A field the reader did not label is scored against an empty list rather than
                    // skipped, so it still counts against the share.
                    const std::vector<QString> got = it == values.end() ? std::vector<QString>{} : it->second;
                    const Score s = score(field, truth, got);
                    m.byField[g.name][style][field].add(s);
                    m.byGroup[g.name][style].add(s);
                    // A miss here is one field scored with no exact match.
                    if (dumpMisses && s.fields == 1 && s.exact == 0)
                        printMiss(&missed, g.name, style, i, face, variant, field, truth, got);
                }
            }
        }
    }
    return m;
}

// Builds the text report. For each group and style it writes one line for all fields pooled, then
// one line per category in kCategories order, skipping categories that group never produced. Each
// gap is the exact share minus the aim that applies, so a negative gap means below the aim; for
// example, clean E-MAIL at 93.0 % gives gap -2.0.
std::string report(const Measured &m, const char *title)
{
    std::string text = std::string(title) + ": field-exact % / character accuracy % (fields), gap to the aim\n";
    // snprintf cuts each formatted line at 199 characters.
    char line[200];
    for (const auto &[group, styles] : m.byField) {
        for (const auto &[style, fields] : styles) {
            const bool clean = style == "clean";
            // This lookup cannot miss, because measure adds to byField and byGroup together.
            const Score &all = m.byGroup.at(group).at(style);
            const double aim = clean ? kAimClean : kAimPhoto;
            std::snprintf(line, sizeof line, "%s %s: all %5.1f / %5.1f (%d), aim %.0f, gap %+.1f\n", group.c_str(),
                          style.c_str(), all.exactShare(), all.charShare(), all.fields, aim, all.exactShare() - aim);
            text += line;
            for (const char *c : kCategories) {
                const auto it = fields.find(c);
                if (it == fields.end()) continue;
                // Only mail and web addresses on clean cards take the address aim; on photo-like
                // cards every field takes kAimPhoto.
                const bool address = std::string(c) == "E-MAIL" || std::string(c) == "URL";
                const double fieldAim = clean ? (address ? kAimAddressClean : kAimClean) : kAimPhoto;
                std::snprintf(line, sizeof line, "  %-10s %5.1f / %5.1f (%d), gap %+.1f\n", c, it->second.exactShare(),
                              it->second.charShare(), it->second.fields, it->second.exactShare() - fieldAim);
                text += line;
            }
        }
    }
    return text;
}

// One lower bound checked by FieldExactRatesAboveFloors. Its group, style and field must match the
// names measure records, since the test looks them up with at.
struct Floor {
    const char *group;
    const char *style;
    const char *field;  // "all": every field of the group
    double exact;       // least field-exact share, %
};

// What the set reaches now, a little below; a group that meets its aim keeps the aim as its
// floor at least (the report prints the gaps to the aims).
const Floor kFloors[] = {
    {"jp-horizontal", "clean", "all", 95.5},
    {"jp-horizontal", "clean", "TEL", 96.5},
    {"jp-horizontal", "clean", "FAX", 90.5},
    {"jp-horizontal", "clean", "E-MAIL", 95.0},
    {"jp-horizontal", "clean", "URL", 96.5},
    {"jp-horizontal", "clean", "ZIPCODE", 96.5},
    {"jp-horizontal", "clean", "ADDRESS", 93.5},
    {"jp-horizontal", "clean", "NAME", 96.5},
    {"jp-horizontal", "clean", "COMPANY", 96.5},
    {"jp-horizontal", "clean", "DEPARTMENT", 87.0},
    {"jp-horizontal", "clean", "TITLE", 90.5},
    {"jp-horizontal", "photo", "all", 93.5},
    {"jp-horizontal", "photo", "TEL", 93.5},
    {"jp-horizontal", "photo", "FAX", 96.5},
    {"jp-horizontal", "photo", "E-MAIL", 96.5},
    {"jp-horizontal", "photo", "URL", 96.5},
    {"jp-horizontal", "photo", "ZIPCODE", 90.5},
    {"jp-horizontal", "photo", "ADDRESS", 78.0},
    {"jp-horizontal", "photo", "NAME", 96.5},
    {"jp-horizontal", "photo", "COMPANY", 96.5},
    {"jp-horizontal", "photo", "DEPARTMENT", 87.0},
    {"jp-horizontal", "photo", "TITLE", 87.0},
    {"jp-vertical", "clean", "all", 95.5},
    {"jp-vertical", "clean", "TEL", 96.5},
    {"jp-vertical", "clean", "E-MAIL", 96.5},
    {"jp-vertical", "clean", "URL", 95.0},
    {"jp-vertical", "clean", "ZIPCODE", 96.5},
    {"jp-vertical", "clean", "ADDRESS", 93.5},
    {"jp-vertical", "clean", "NAME", 96.5},
    {"jp-vertical", "clean", "COMPANY", 93.5},
    {"jp-vertical", "clean", "DEPARTMENT", 87.0},
    {"jp-vertical", "clean", "TITLE", 90.5},
    {"jp-vertical", "photo", "all", 90.0},
    {"jp-vertical", "photo", "TEL", 96.5},
    {"jp-vertical", "photo", "E-MAIL", 78.0},
    {"jp-vertical", "photo", "URL", 78.0},
    {"jp-vertical", "photo", "ZIPCODE", 93.5},
    {"jp-vertical", "photo", "ADDRESS", 84.0},
    {"jp-vertical", "photo", "NAME", 96.5},
    {"jp-vertical", "photo", "COMPANY", 93.5},
    {"jp-vertical", "photo", "DEPARTMENT", 81.0},
    {"jp-vertical", "photo", "TITLE", 84.0},
    {"latin", "clean", "all", 98.0},
    {"latin", "clean", "TEL", 96.5},
    {"latin", "clean", "FAX", 96.5},
    {"latin", "clean", "E-MAIL", 96.5},
    {"latin", "clean", "URL", 96.5},
    {"latin", "clean", "ADDRESS", 96.5},
    {"latin", "clean", "NAME", 93.5},
    {"latin", "clean", "COMPANY", 96.5},
    {"latin", "clean", "DEPARTMENT", 96.5},
    {"latin", "clean", "TITLE", 96.5},
    {"latin", "photo", "all", 91.0},
    {"latin", "photo", "TEL", 96.5},
    {"latin", "photo", "FAX", 90.5},
    {"latin", "photo", "E-MAIL", 84.0},
    {"latin", "photo", "URL", 84.0},
    {"latin", "photo", "ADDRESS", 78.0},
    {"latin", "photo", "NAME", 90.5},
    {"latin", "photo", "COMPANY", 90.5},
    {"latin", "photo", "DEPARTMENT", 96.5},
    {"latin", "photo", "TITLE", 93.5},
};

// Checks the set without reading any card. Each group's face list must be non-empty and hold only
// faces registered for unseen use. The first four cards must come out the same twice from one
// seed, every line's face (fallbacks included) must be an unseen face, and each field the card
// scores must be printed on some line.
TEST(UnseenCards, SetIsFixedAndComplete)
{
    FontSet fonts;
    for (const auto &g : kUnseenGroups) {
        const std::vector<std::string> faces = unseenFaces(g.group);
        ASSERT_FALSE(faces.empty());
        for (const std::string &f : faces) {
            const FontInfo *info = findFont(f);
            ASSERT_NE(info, nullptr) << f;
            EXPECT_EQ(info->use, FontUse::Unseen) << f;
        }
        // Indices 0 to 3 cover the four page shapes of the vertical group: standing or across,
        // each with vertical or upright dashes.
        for (int i = 0; i < 4; ++i) {
            Card a, b;
            std::string variant, error;
            ASSERT_TRUE(makeUnseenCard(g.group, i, kUnseenSeed + i, faces[0], faces, fonts, &a, &variant, &error))
                << error;
            // Same group, index, seed and face as the first call, so equal line texts show the
            // card depends only on these.
            ASSERT_TRUE(makeUnseenCard(g.group, i, kUnseenSeed + i, faces[0], faces, fonts, &b, &variant, &error));
            ASSERT_EQ(a.pageSpec.lines.size(), b.pageSpec.lines.size());
            for (size_t k = 0; k < a.pageSpec.lines.size(); ++k) {
                EXPECT_EQ(a.pageSpec.lines[k].text, b.pageSpec.lines[k].text);
                // The face recorded on a line is the one Setter chose, which may be a fallback
                // rather than faces[0].
                const FontInfo *info = findFont(a.pageSpec.lines[k].font);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->use, FontUse::Unseen) << a.pageSpec.lines[k].font;
            }
            // every field the card names is printed on it
            for (const auto &[field, truth] : a.fields) {
                // Lines whose field is "" (the Latin city line) never match; the Latin ADDRESS
                // field is still found on its street line.
                bool printed = false;
                for (const LineSpec &l : a.pageSpec.lines)
                    printed = printed || l.field == field;
                EXPECT_TRUE(printed) << g.name << " " << field;
            }
        }
    }
}

// Prints the report, writes it to unseen-card-accuracy.txt in the build directory, then checks
// every floor and the aims.
TEST(UnseenCards, FieldExactRatesAboveFloors)
{
    const Measured m = measure();
    const std::string text = report(m, "unseen faces");
    std::fputs(text.c_str(), stdout);
    std::ofstream(std::string(VANTREL_BINARY_DIR) + "/unseen-card-accuracy.txt") << text;
    // Fails when a group had no opened faces or every card of it failed, since such a group never
    // reaches byGroup.
    ASSERT_EQ(m.byGroup.size(), std::size(kUnseenGroups));
    for (const Floor &f : kFloors) {
        SCOPED_TRACE(std::string(f.group) + " " + f.style + " " + f.field);
        // Lookups use at, so every floor must name a group, style and field the set produced. The
        // vertical group prints no fax and Latin cards have no postal code, and kFloors has no
        // rows for either.
        const auto &styles = m.byField.at(f.group);
        ASSERT_NE(styles.find(f.style), styles.end());
        const Score &s =
            std::string(f.field) == "all" ? m.byGroup.at(f.group).at(f.style) : styles.at(f.style).at(f.field);
        EXPECT_GE(s.exactShare(), f.exact);
    }
    // every group and style at its aim, and the mail and web addresses of clean cards at theirs
    for (const auto &[group, styles] : m.byField)
        for (const auto &[style, fields] : styles) {
            // Beyond the floors, each group and style must reach its pooled aim, and clean mail
            // and web addresses must reach kAimAddressClean; other single fields are held only by
            // their floors.
            SCOPED_TRACE(group + " " + style);
            const bool clean = style == "clean";
            EXPECT_GE(m.byGroup.at(group).at(style).exactShare(), clean ? kAimClean : kAimPhoto);
            // count guards the lookup for a group whose cards carry no such field.
            for (const char *c : {"E-MAIL", "URL"})
                if (clean && fields.count(c) != 0) EXPECT_GE(fields.at(c).exactShare(), kAimAddressClean) << c;
        }
}

}  // namespace
