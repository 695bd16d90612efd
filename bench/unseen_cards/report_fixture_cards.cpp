// Field accuracy of whole cards laid out like the second held-out card set but set in registry
// faces that may be tuned on, from another seed: the fixture cards for work on that set's kinds
// of failure. Every card goes through the drivers as the road test sends it.
//
//   report_fixture_cards --faces ID,ID,... [--group NAME] [--seed N] [--cards N] [--misses]
//                        [--save DIR]
//
// --group: jp-horizontal, jp-vertical or latin (every group whose script the faces set by
// default); --misses: every missed field with its truth and reading; --save: every page as
// DIR/GROUP-STYLE-N.png. Unseen faces are refused: that set only measures.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "field_measure.h"
#include "render/font_registry.h"
#include "unseen_cards.h"

namespace {

using namespace vantrel::render;
using namespace vantrel::road;

constexpr uint64_t kFixtureSeed = 7001;

int usage(const char *argv0)
{
    std::fprintf(stderr,
                 "usage: %s --faces ID,ID,... [--group NAME] [--seed N] [--cards N] [--misses] [--save DIR]\n",
                 argv0);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    int cards = kUnseenCardsPerGroup;
    uint64_t seedBase = kFixtureSeed;
    bool misses = false;
    std::string group, saveDir;
    std::vector<std::string> faces;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cards") == 0 && i + 1 < argc)
            cards = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seedBase = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--group") == 0 && i + 1 < argc)
            group = argv[++i];
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            saveDir = argv[++i];
        else if (std::strcmp(argv[i], "--misses") == 0)
            misses = true;
        else if (std::strcmp(argv[i], "--faces") == 0 && i + 1 < argc)
            for (const QString &id : QString::fromUtf8(argv[++i]).split(',', Qt::SkipEmptyParts))
                faces.push_back(id.toStdString());
        else
            return usage(argv[0]);
    }
    if (faces.empty()) return usage(argv[0]);
    const FontInfo *first = nullptr;
    for (const std::string &id : faces) {
        const FontInfo *info = findFont(id);
        if (info == nullptr || info->use == FontUse::Unseen || (first && info->script != first->script)) {
            std::fprintf(stderr, "report_fixture_cards: %s is not a registry face of one script that may be tuned on\n",
                         id.c_str());
            return 2;
        }
        first = first ? first : info;
    }
    QTemporaryDir home;
    const QByteArray homePath = home.path().toUtf8();
    FontSet fonts;
    for (const auto &g : kUnseenGroups) {
        if (!group.empty() ? group != g.name : (g.group == UnseenGroup::Latin) != (first->script == Script::Latin))
            continue;
        for (const bool photo : {false, true}) {
            const char *style = photo ? "photo" : "clean";
            std::map<std::string, Score> byField;
            Score all;
            for (int i = 0; i < cards; ++i) {
                Card card;
                Page page;
                std::string face, variant, error;
                if (!renderUnseenCard(g.group, i, photo, faces, fonts, &card, &page, &face, &variant, &error,
                                      seedBase)) {
                    std::fprintf(stderr, "%s card %d: %s\n", g.name, i, error.c_str());
                    continue;
                }
                if (!saveDir.empty())
                    cv::imwrite(saveDir + "/" + g.name + "-" + style + "-" + std::to_string(i) + ".png", page.image);
                const auto values = labelled(recognise(page.image, g.japaneseDriver, homePath));
                bool missed = false;
                for (const auto &[field, truth] : card.fields) {
                    const auto it = values.find(field);
                    const std::vector<QString> got = it == values.end() ? std::vector<QString>{} : it->second;
                    const Score s = score(field, truth, got);
                    byField[field].add(s);
                    all.add(s);
                    if (misses && s.exact == 0) printMiss(&missed, g.name, style, i, face, variant, field, truth, got);
                }
            }
            std::printf("%s %s: all %5.1f / %5.1f (%d)\n", g.name, style, all.exactShare(), all.charShare(),
                        all.fields);
            for (const char *c : kCategories) {
                const auto it = byField.find(c);
                if (it != byField.end())
                    std::printf("  %-10s %5.1f / %5.1f (%d)\n", c, it->second.exactShare(), it->second.charShare(),
                                it->second.fields);
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
