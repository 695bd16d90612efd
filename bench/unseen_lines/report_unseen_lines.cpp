// Line character errors on the second held-out card set: every line of every card cut out by its
// truth quad and read alone, by the line recognition and, when built with it, by the reference
// OCR, per group and style. Both readings and the truth lose their spaces and are width-folded
// (NFKC) before the edit distance; the error rate is edits over truth characters.
//
// Both readers get the same pixels: the quad grown by a margin, straightened onto an upright
// image (photo-like cards are turned and keystoned), light-on-dark lines inverted, set on a
// ground of the line's edge grey. Latin lines set sideways on vertical cards are turned upright.
// Ours: Japanese cards under the Japanese-English card preset with its dictionary, Latin cards
// under the Latin preset with the Latin one; vertical lines read as vertical lines. Reference:
// one line mode with jpn+eng on Japanese cards and eng on Latin ones; vertical lines in its
// vertical block mode with jpn_vert when installed, else jpn.
//
//   report_unseen_lines [--cards N] [--lines] [--art] [--faces ID,ID,... [--seed N]]
//
// --cards: cards per group and style (the set's own count by default); --lines: every line with
// both readings; --art: with --lines, the binarised image of every misread line. --faces: fixture
// cards instead, Latin cards of the same kinds set in the given registry faces (never unseen ones)
// from seed N (the set's own seed by default).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "EvNote.h"
#include "field_measure.h"
#include "lines/card_lines.h"
#include "render/font_registry.h"
#include "unseen_cards.h"

#ifdef VANTREL_REFERENCE_OCR
#include <tesseract/baseapi.h>
#endif

namespace {

using namespace vantrel::render;
using namespace vantrel::road;

// Page pixels added round the truth quad on every side, for both readers.
constexpr int kMargin = 2;

// The line as both readers get it: the truth quad grown by the margin along its own sides and
// straightened onto an upright image, a light-on-dark line inverted, then set with room round it
// on a ground of its edge grey (at least 64 x 64, the engine's smallest page). `box` is the line
// on that page.
struct LineImage {
    cv::Mat page;
    cv::Rect box;
};

LineImage lineImage(const Page &page, const LineTruth &line)
{
    const Quad &q = line.box;
    auto unit = [](cv::Point2d d) { return d * (1.0 / std::max(1e-9, std::hypot(d.x, d.y))); };
    const cv::Point2d right = unit(q[1] - q[0]), down = unit(q[3] - q[0]);
    const double m = kMargin;
    const cv::Point2f from[4] = {q[0] - m * right - m * down, q[1] + m * right - m * down, q[2] + m * right + m * down,
                                 q[3] - m * right + m * down};
    const int w = std::max(1, static_cast<int>(std::lround(cv::norm(from[1] - from[0]))));
    const int h = std::max(1, static_cast<int>(std::lround(cv::norm(from[3] - from[0]))));
    const cv::Point2f to[4] = {{-0.5f, -0.5f},
                               {static_cast<float>(w) - 0.5f, -0.5f},
                               {static_cast<float>(w) - 0.5f, static_cast<float>(h) - 0.5f},
                               {-0.5f, static_cast<float>(h) - 0.5f}};
    cv::Mat cut;
    cv::warpPerspective(page.image, cut, cv::getPerspectiveTransform(from, to), {w, h}, cv::INTER_LINEAR,
                        cv::BORDER_REPLICATE);
    if (line.colour == 2) cv::bitwise_not(cut, cut);
    std::vector<uchar> edge;
    for (int x = 0; x < cut.cols; ++x)
        edge.insert(edge.end(), {cut.at<uchar>(0, x), cut.at<uchar>(cut.rows - 1, x)});
    for (int y = 0; y < cut.rows; ++y)
        edge.insert(edge.end(), {cut.at<uchar>(y, 0), cut.at<uchar>(y, cut.cols - 1)});
    std::nth_element(edge.begin(), edge.begin() + static_cast<long>(edge.size() / 2), edge.end());
    const int pad = 12, padX = std::max(pad, (64 - w + 1) / 2), padY = std::max(pad, (64 - h + 1) / 2);
    LineImage out;
    cv::copyMakeBorder(cut, out.page, padY, padY, padX, padX, cv::BORDER_CONSTANT, cv::Scalar(edge[edge.size() / 2]));
    out.box = {padX, padY, w, h};
    return out;
}

// The line recognition's reading of one truth line: first candidates, CP932 codes to text. *art,
// when given, receives the binarised line image, one text row per pixel row ('#' ink).
QString ourReading(linetest::Rig &rig, const LineImage &image, bool vertical, std::string *art = nullptr)
{
    PVS_HANDLE *p = rig.p;
    const cv::Mat &page = image.page;
    const int x0 = image.box.x, y0 = image.box.y, x1 = image.box.br().x - 1, y1 = image.box.br().y - 1;
    MO_UINT8 *buf = nullptr;
    MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
    if (pvs_get_work_mem(p, &buf) != 0 ||
        pvs_ocr_cutimage(page.data, page.cols, page.rows, 1, x0, y0, x1, y0, x1, y1, x0, y1, buf, &lw, &lh, &scale,
                         vertical, &mark) != 0 ||
        pvs_ocr_init(p, page.data, page.cols, page.rows, buf, x0, y0, lw, lh, 0, vertical, 1, scale, mark) != 0)
        return {};
    for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard)
        if (pvs_ocr_divprocessing(p) < 0) break;
    if (art != nullptr) {
        // a vertical line is binarised turned a quarter turn counter-clockwise
        const int bw = vertical ? lh : lw, bh = vertical ? lw : lh;
        art->clear();
        for (int y = 0; y < bh; ++y) {
            for (int x = 0; x < bw; ++x)
                *art += buf[y * bw + x] == 1 ? '.' : '#';
            *art += '\n';
        }
    }
    const PVS_STRING &s = p->line.work;
    QByteArray bytes;
    for (int k = 0; k < s.char_num; ++k) {
        const uint16_t code = s.ch[k].cand_num > 0 ? pvs_char_code(&s.ch[k], 0) : 0;
        if (code == 0) continue;
        if (code > 0xFF) bytes += static_cast<char>(code >> 8);
        bytes += static_cast<char>(code & 0xFF);
    }
    return EvNote::decodeCp932(bytes);
}

#ifdef VANTREL_REFERENCE_OCR
class Reference {
public:
    // Vertical lines go to the vertical Japanese model when its data is installed, else to jpn.
    bool start()
    {
        if (japanese_.Init(nullptr, "jpn+eng") != 0) return false;
        std::vector<std::string> installed;
        japanese_.GetAvailableLanguagesAsVector(&installed);
        for (const std::string &l : installed)
            if (l == "jpn_vert") verticalLanguage_ = l;
        if (vertical_.Init(nullptr, verticalLanguage_.c_str()) != 0 || latin_.Init(nullptr, "eng") != 0) return false;
        started_ = true;
        return true;
    }
    ~Reference()
    {
        if (!started_) return;
        japanese_.End();
        vertical_.End();
        latin_.End();
    }
    const std::string &verticalLanguage() const { return verticalLanguage_; }
    QString read(const LineImage &image, bool vertical, bool japanese)
    {
        const cv::Mat &crop = image.page;
        tesseract::TessBaseAPI &api = vertical ? vertical_ : japanese ? japanese_ : latin_;
        api.SetPageSegMode(vertical ? tesseract::PSM_SINGLE_BLOCK_VERT_TEXT : tesseract::PSM_SINGLE_LINE);
        api.SetImage(crop.data, crop.cols, crop.rows, 1, static_cast<int>(crop.step));
        api.SetSourceResolution(300);
        char *text = api.GetUTF8Text();
        const QString out = QString::fromUtf8(text != nullptr ? text : "").trimmed();
        delete[] text;
        return out;
    }

private:
    tesseract::TessBaseAPI japanese_, vertical_, latin_;
    std::string verticalLanguage_ = "jpn";
    bool started_ = false;
};
#endif

struct Tally {
    long lines = 0, chars = 0;
    long ourEdits = 0, ourExact = 0;
    long refEdits = 0, refExact = 0;
    void count(size_t truthChars, size_t ours, size_t ref)
    {
        ++lines;
        chars += static_cast<long>(truthChars);
        ourEdits += static_cast<long>(ours);
        ourExact += ours == 0;
        refEdits += static_cast<long>(ref);
        refExact += ref == 0;
    }
};

// One group and style, and the same by the kind of line (horizontal, vertical, sideways).
struct Row {
    std::string group, style;
    Tally all;
    std::map<std::string, Tally> byKind;
};

double share(long part, long whole)
{
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void printRow(const std::string &group, const std::string &style, const Tally &t, bool reference)
{
    std::printf("%-16s %-6s %6ld %7ld   %6.2f %6.1f", group.c_str(), style.c_str(), t.lines, t.chars,
                share(t.ourEdits, t.chars), share(t.ourExact, t.lines));
    if (reference) std::printf("   %6.2f %6.1f", share(t.refEdits, t.chars), share(t.refExact, t.lines));
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    int cards = kUnseenCardsPerGroup;
    bool everyLine = false, withArt = false;
    uint64_t seedBase = kUnseenSeed;
    std::vector<std::string> fixtureFaces;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cards") == 0 && i + 1 < argc) {
            cards = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--lines") == 0) {
            everyLine = true;
        } else if (std::strcmp(argv[i], "--art") == 0) {
            withArt = true;
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seedBase = std::strtoull(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--faces") == 0 && i + 1 < argc) {
            for (const QString &id : QString::fromUtf8(argv[++i]).split(',', Qt::SkipEmptyParts))
                fixtureFaces.push_back(id.toStdString());
        } else {
            std::fprintf(stderr, "usage: %s [--cards N] [--lines] [--art] [--faces ID,ID,... [--seed N]]\n", argv[0]);
            return 2;
        }
    }
    for (const std::string &id : fixtureFaces) {
        const FontInfo *info = findFont(id);
        if (info == nullptr || info->use == FontUse::Unseen || info->script != Script::Latin) {
            std::fprintf(stderr, "report_unseen_lines: %s is not a Latin registry face that may be tuned on\n",
                         id.c_str());
            return 2;
        }
    }
    const std::vector<uint8_t> jeDic = linetest::built_dictionary("/pvsdicbigje.dic");
    const std::vector<uint8_t> latinDic = linetest::built_dictionary("/pvsdicbig_l.dic");
    if (jeDic.empty() || latinDic.empty()) {
        std::fprintf(stderr, "report_unseen_lines: the built dictionaries are missing under %s\n",
                     VANTREL_RESOURCE_DIR);
        return 1;
    }
    linetest::Rig japaneseRig(linetest::kJapanese, jeDic);
    linetest::Rig latinRig(linetest::kLatin, latinDic);
    bool reference = false;
#ifdef VANTREL_REFERENCE_OCR
    Reference ref;
    reference = ref.start();
    if (!reference) std::fprintf(stderr, "report_unseen_lines: reference OCR data (jpn, eng) not found\n");
#endif
    FontSet fonts;
    Tally all;
    std::vector<Row> rows;
    for (const auto &g : kUnseenGroups) {
        if (!fixtureFaces.empty() && g.group != UnseenGroup::Latin) continue;
        const std::vector<std::string> faces = fixtureFaces.empty() ? openedUnseenFaces(g.group, fonts) : fixtureFaces;
        if (faces.empty()) {
            std::fprintf(stderr, "report_unseen_lines: no %s face is installed\n", g.name);
            continue;
        }
        linetest::Rig &rig = g.japaneseDriver ? japaneseRig : latinRig;
        for (const bool photo : {false, true}) {
            const char *style = photo ? "photo" : "clean";
            Row row{g.name, style, {}, {}};
            for (int i = 0; i < cards; ++i) {
                Card card;
                Page page;
                std::string face, variant, error;
                if (!renderUnseenCard(g.group, i, photo, faces, fonts, &card, &page, &face, &variant, &error, seedBase)) {
                    std::fprintf(stderr, "%s card %d: %s\n", g.name, i, error.c_str());
                    continue;
                }
                for (const LineTruth &drawn : page.lines) {
                    const std::u32string truth = normalised(QString::fromStdString(drawn.text));
                    if (truth.empty()) continue;
                    Page turned;
                    LineTruth upright;
                    if (drawn.sideways) linetest::turn_back(page, drawn, &turned, &upright);
                    const Page &onPage = drawn.sideways ? turned : page;
                    const LineTruth &line = drawn.sideways ? upright : drawn;
                    const bool vertical = line.direction == Direction::Vertical;
                    const LineImage image = lineImage(onPage, line);
                    std::string art;
                    const QString ours = ourReading(rig, image, vertical, everyLine && withArt ? &art : nullptr);
                    const size_t ourEdits = edits(normalised(ours), truth);
                    QString theirs;
                    size_t refEdits = 0;
#ifdef VANTREL_REFERENCE_OCR
                    if (reference) {
                        theirs = ref.read(image, vertical, g.japaneseDriver);
                        refEdits = edits(normalised(theirs), truth);
                    }
#endif
                    const char *kind = drawn.sideways                           ? "sideways"
                                       : drawn.direction == Direction::Vertical ? "vertical"
                                                                                : "horizontal";
                    row.all.count(truth.size(), ourEdits, refEdits);
                    row.byKind[kind].count(truth.size(), ourEdits, refEdits);
                    all.count(truth.size(), ourEdits, refEdits);
                    if (everyLine)
                        std::printf("%s %s card %d %s %s\n  truth     [%s]\n  ours      [%s]\n  reference [%s]\n",
                                    g.name, style, i, face.c_str(), kind, drawn.text.c_str(), ours.toUtf8().constData(),
                                    theirs.toUtf8().constData());
                    if (everyLine && ourEdits > 0) std::fputs(art.c_str(), stdout);
                }
            }
            rows.push_back(row);
        }
    }
    std::printf(
        "Line character errors on the held-out cards (%d per group and style), lines cut by their "
        "truth corners\nand straightened; spaces dropped, widths folded. CER %% = edits / truth characters; exact %% = "
        "lines read without an edit.\n",
        cards);
    std::printf("%-16s %-6s %6s %7s   %-13s", "group", "style", "lines", "chars", "ours CER/exact");
    if (reference) std::printf("   reference CER/exact");
    std::printf("\n");
    for (const Row &row : rows) {
        printRow(row.group, row.style, row.all, reference);
        if (row.byKind.size() < 2) continue;
        for (const auto &[kind, t] : row.byKind)
            printRow("  " + kind, row.style, t, reference);
    }
    printRow("all", "", all, reference);
    if (!reference) std::printf("(reference OCR not built in or its data missing: its columns are left out)\n");
#ifdef VANTREL_REFERENCE_OCR
    if (reference) std::printf("(reference vertical lines: vertical block mode, %s)\n", ref.verticalLanguage().c_str());
#endif
    return 0;
}
