#include "render/card.h"
#include "render/page.h"
#include "render/truth_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <cmath>
#include <unistd.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace vantrel::render;

namespace {

// Pixels where `page` differs from `blank` by more than `threshold` grey levels.
std::vector<cv::Point> inkPixels(const cv::Mat& page, const cv::Mat& blank, int threshold)
{
    cv::Mat diff;
    cv::absdiff(page, blank, diff);
    std::vector<cv::Point> out;
    cv::findNonZero(diff > threshold, out);
    return out;
}

Page render(const PageSpec& pageSpec, FontSet& fonts)
{
    Page page;
    std::string error;
    EXPECT_TRUE(renderPage(pageSpec, fonts, &page, &error)) << error;
    return page;
}

// The same page with only line `keep` visible (-1: none); text of hidden lines takes its ground's grey.
PageSpec onlyLine(PageSpec pageSpec, int keep)
{
    for (int i = 0; i < int(pageSpec.lines.size()); ++i) {
        if (i != keep) {
            pageSpec.lines[i].ink = pageSpec.lines[i].ground >= 0 ? pageSpec.lines[i].ground : pageSpec.background;
        }
    }
    return pageSpec;
}

struct CardCase {
    const char* name;
    CardStyle style;
    int width, height;
    const char* font;
    Degradation geometry;  // only geometric changes, so that ink stays countable
    int bandLine;          // line drawn light on a dark band, -1 none
    double grow;           // allowance for resampling
};

Degradation geometry(int turns, double rotation, double keystone, double keystoneSide = 0.0, bool invert = false)
{
    Degradation d;
    d.quarterTurns = turns;
    d.rotation = rotation;
    d.keystone = keystone;
    d.keystoneSide = keystoneSide;
    d.invert = invert;
    d.margin = 40;
    return d;
}

void PrintTo(const CardCase& c, std::ostream* os)
{
    *os << c.name;
}

class CardTruth : public ::testing::TestWithParam<CardCase> {};

// Each line's box holds all of that line's ink and none of another line's; the character
// boxes of a line hold its ink between them.
TEST_P(CardTruth, LineAndCharacterBoxesHoldTheirInk)
{
    const CardCase& c = GetParam();
    FontSet fonts;
    Card card;
    std::string error;
    ASSERT_TRUE(makeCard(c.style, 7, c.width, c.height, c.font, fonts, &card, &error)) << error;
    PageSpec pageSpec = card.pageSpec;
    pageSpec.degradation = c.geometry;
    if (c.bandLine >= 0) {
        pageSpec.lines[c.bandLine].ground = 40;
        pageSpec.lines[c.bandLine].ink = 230;
    }
    const Page full = render(pageSpec, fonts);
    const Page blank = render(onlyLine(pageSpec, -1), fonts);
    ASSERT_EQ(full.lines.size(), pageSpec.lines.size());
    ASSERT_GE(full.lines.size(), 6u);
    const int threshold = c.grow > 0 ? 8 : 0;
    const Direction dir = c.style == CardStyle::JapaneseVertical ? Direction::Vertical : Direction::Horizontal;

    for (int i = 0; i < int(pageSpec.lines.size()); ++i) {
        SCOPED_TRACE(pageSpec.lines[i].text);
        const LineTruth& truth = full.lines[i];
        EXPECT_EQ(truth.direction, dir);
        // A vertical card sets its e-mail address sideways; every other line as it is shaped.
        EXPECT_EQ(truth.sideways, c.style == CardStyle::JapaneseVertical && truth.field == "E-MAIL");
        EXPECT_EQ(truth.colour, (i == c.bandLine) != c.geometry.invert ? 2 : 1);
        EXPECT_EQ(truth.text, pageSpec.lines[i].text);
        EXPECT_EQ(truth.pixelSize, pageSpec.lines[i].pixelSize);
        const Page alone = render(onlyLine(pageSpec, i), fonts);
        const std::vector<cv::Point> ink = inkPixels(alone.image, blank.image, threshold);
        ASSERT_GT(ink.size(), 50u);
        int outside = 0, outsideChars = 0;
        for (const cv::Point& p : ink) {
            outside += !quadContains(truth.box, p, c.grow);
            bool inChar = false;
            for (const CharTruth& ch : truth.chars) {
                inChar = inChar || (!ch.blank && quadContains(ch.box, p, c.grow));
            }
            outsideChars += !inChar;
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(outsideChars, 0);
        // The line's ink mask lies on the same pixels.
        cv::Mat mask;
        ASSERT_TRUE(lineInkMask(pageSpec, i, fonts, &mask, &error)) << error;
        ASSERT_EQ(mask.size(), full.image.size());
        std::vector<cv::Point> masked;
        cv::findNonZero(mask > threshold, masked);
        EXPECT_GE(masked.size() * 10, ink.size() * 9);
        EXPECT_LE(masked.size() * 9, ink.size() * 10);
        int maskOutside = 0;
        for (const cv::Point& p : masked) {
            maskOutside += !quadContains(truth.box, p, c.grow);
        }
        EXPECT_EQ(maskOutside, 0);
        for (int j = 0; j < int(pageSpec.lines.size()); ++j) {
            if (j == i) {
                continue;
            }
            int inOther = 0;
            for (const cv::Point& p : ink) {
                inOther += quadContains(full.lines[j].box, p);
            }
            EXPECT_EQ(inOther, 0) << "ink inside the box of " << pageSpec.lines[j].text;
        }
        // Every character box with ink holds some of it; upright boxes are tight on all sides.
        for (const CharTruth& ch : truth.chars) {
            if (ch.blank) {
                continue;
            }
            int inside = 0;
            double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
            for (const cv::Point& p : ink) {
                if (quadContains(ch.box, p)) {
                    ++inside;
                    minX = std::min(minX, double(p.x));
                    maxX = std::max(maxX, double(p.x));
                    minY = std::min(minY, double(p.y));
                    maxY = std::max(maxY, double(p.y));
                }
            }
            EXPECT_GT(inside, 0) << "empty box for U+" << std::hex << uint32_t(ch.code);
            if (c.grow == 0 && inside > 0) {
                const double x0 = std::min(ch.box[0].x, ch.box[2].x), x1 = std::max(ch.box[0].x, ch.box[2].x);
                const double y0 = std::min(ch.box[0].y, ch.box[2].y), y1 = std::max(ch.box[0].y, ch.box[2].y);
                EXPECT_EQ(minX, x0 + 0.5);
                EXPECT_EQ(minY, y0 + 0.5);
                EXPECT_EQ(maxX, x1 - 0.5);
                EXPECT_EQ(maxY, y1 - 0.5);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardTruth,
    ::testing::Values(
        CardCase{"JapaneseUpright", CardStyle::Japanese, 1000, 600, "ipag", Degradation{}, -1, 0.0},
        CardCase{"LatinUpright", CardStyle::Latin, 1000, 600, "liberation-serif", Degradation{}, 0, 0.0},
        CardCase{"JapaneseVertical", CardStyle::JapaneseVertical, 600, 1000, "noto-sans-cjk", Degradation{}, 3, 0.0},
        CardCase{"JapaneseSkewedKeystoned", CardStyle::Japanese, 1000, 600, "ipam", geometry(0, 4.0, 0.05), 0, 1.0},
        CardCase{"LatinTurnedAndSkewed", CardStyle::Latin, 1000, 600, "dejavu-sans", geometry(1, -3.0, -0.04), -1, 1.0},
        CardCase{"VerticalInvertedTurnedBack", CardStyle::JapaneseVertical, 600, 1000, "ipaexm",
                 geometry(3, 2.0, 0.0, 0.05, true), 2, 1.0},
        CardCase{"LatinUpsideDown", CardStyle::Latin, 1000, 600, "urw-gothic", geometry(2, 0.0, 0.0), -1, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each character box has the size of its glyph rendered alone, and 'vert' turns the long vowel mark.
TEST(RenderLine, CharacterBoxesMatchTheGlyphAlone)
{
    FontSet fonts;
    std::string error;
    struct Case {
        const char* font;
        const char* text;
        Direction dir;
    } cases[] = {
        {"ipag", "株式会社ミドリノ精機", Direction::Horizontal},
        {"dejavu-serif", "Rebecca J. Alvarez", Direction::Horizontal},
        {"noto-serif-cjk", "東京都千代田区（ー）", Direction::Vertical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Font* font = fonts.get(c.font, &error);
        ASSERT_NE(font, nullptr) << error;
        const RenderedLine line = font->renderLine(fromUtf8(c.text), 40, c.dir);
        EXPECT_EQ(line.missingGlyphs, 0);
        ASSERT_EQ(line.chars.size(), fromUtf8(c.text).size());
        for (const CharBox& ch : line.chars) {
            const RenderedLine alone = font->renderLine(std::u32string(1, ch.code), 40, c.dir);
            EXPECT_NEAR(ch.ink.width, alone.inkBox.width, 1) << "U+" << std::hex << uint32_t(ch.code);
            EXPECT_NEAR(ch.ink.height, alone.inkBox.height, 1) << "U+" << std::hex << uint32_t(ch.code);
        }
    }
    Font* font = fonts.get("noto-sans-cjk", &error);
    ASSERT_NE(font, nullptr) << error;
    const cv::Rect across = font->renderLine(U"ー", 48, Direction::Horizontal).inkBox;
    const cv::Rect down = font->renderLine(U"ー", 48, Direction::Vertical).inkBox;
    EXPECT_GT(across.width, 3 * across.height);
    EXPECT_GT(down.height, 3 * down.width);
}

// The same seed gives the same bytes; another noise seed gives other bytes.
TEST(RenderPage, SameSeedSameBytes)
{
    FontSet fonts;
    Card card;
    std::string error;
    ASSERT_TRUE(makeCard(CardStyle::Japanese, 11, 800, 480, "", fonts, &card, &error)) << error;
    Card again;
    ASSERT_TRUE(makeCard(CardStyle::Japanese, 11, 800, 480, "", fonts, &again, &error)) << error;
    EXPECT_EQ(card.fields, again.fields);
    PageSpec pageSpec = card.pageSpec;
    pageSpec.degradation = photoDegradation(5, 3.0, 0.0);
    pageSpec.degradation.saltPepper = 0.002;
    pageSpec.degradation.keystone = 0.03;
    const Page a = render(pageSpec, fonts);
    const Page b = render(pageSpec, fonts);
    ASSERT_EQ(a.image.size(), b.image.size());
    EXPECT_EQ(cv::norm(a.image, b.image, cv::NORM_INF), 0.0);
    EXPECT_EQ(truthJson(a, card.fields), truthJson(b, card.fields));
    pageSpec.degradation.seed ^= 1;
    const Page c = render(pageSpec, fonts);
    EXPECT_GT(cv::norm(a.image, c.image, cv::NORM_L1), 0.0);
}

TEST(Fonts, ReservedFontsAreRefused)
{
    for (const char* name : {"NimbusSans-Regular.otf",
                             "/x/NimbusRoman-Bold.otf",
                             "Nimbus Sans",
                             "Roboto-Thin.ttf",
                             "OpenSans-Regular.ttf",
                             "Open Sans",
                             "Lato-Bold.ttf",
                             "Carlito-Regular.ttf",
                             "sawarabi-gothic-medium.ttf",
                             "Sawarabi Mincho",
                             "umeplus-gothic.ttf",
                             "BIZUDGothic-Regular.ttf",
                             "BIZ UDPMincho",
                             "texgyreheros-regular.otf",
                             "texgyreheroscn-bold.otf",
                             "TeX Gyre Heros",
                             "texgyretermes-italic.otf",
                             "TeX Gyre Termes",
                             "texgyreadventor-bold.otf",
                             "TeX Gyre Adventor",
                             "ume-tgo4.ttf",
                             "Ume Gothic",
                             "Ume P Mincho S3"}) {
        EXPECT_TRUE(isReservedFontName(name)) << name;
    }
    for (const char* name : {"LiberationSans-Regular.ttf", "ipag.ttf", "C059-Roman.otf", "Noto Sans", "Plato.ttf",
                             "texgyrepagella-regular.otf", "TeX Gyre Schola", "texgyrecursor-bold.otf", "ipamjm.ttf"}) {
        EXPECT_FALSE(isReservedFontName(name)) << name;
    }
    for (const FontInfo& f : fontRegistry()) {
        EXPECT_FALSE(isReservedFontName(f.path) || isReservedFontName(f.family)) << f.id;
        std::string error;
        const std::unique_ptr<Font> font = Font::open(f, &error);
        ASSERT_NE(font, nullptr) << error;
        EXPECT_EQ(font->familyName(), f.family);
    }

    std::string error;
    const std::string root = defaultFontRoot();
    EXPECT_EQ(Font::openFile(root + "/opentype/urw-base35/NimbusSans-Regular.otf", 0, &error), nullptr);
    EXPECT_NE(error.find("reserved"), std::string::npos) << error;

    // A link with an innocent name still leads to the reserved file.
    const auto dir = std::filesystem::temp_directory_path() / ("vantrel-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto link = dir / "plain.otf";
    std::filesystem::create_symlink(root + "/opentype/urw-base35/NimbusRoman-Regular.otf", link);
    error.clear();
    EXPECT_EQ(Font::openFile(link.string(), 0, &error), nullptr);
    EXPECT_NE(error.find("reserved"), std::string::npos) << error;
    std::filesystem::remove_all(dir);

    // The reserved faces of an allowed package are refused wherever they lie, as are those of a
    // reserved package.
    for (const char* path : {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
                             "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf",
                             "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-regular.otf",
                             "/usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf"}) {
        error.clear();
        EXPECT_EQ(Font::openFile(path, 0, &error), nullptr) << path;
        EXPECT_NE(error.find("reserved"), std::string::npos) << error;
    }

    // Files outside the allowed list are not opened either.
    error.clear();
    EXPECT_EQ(Font::openFile(root + "/opentype/urw-base35/NimbusMonoPS-Regular.otf", 0, &error), nullptr);
    EXPECT_NE(error.find("allowed"), std::string::npos) << error;

    error.clear();
    EXPECT_NE(Font::openFile(root + "/truetype/liberation2/LiberationSans-Regular.ttf", 0, &error), nullptr) << error;
    for (Script s : {Script::Japanese, Script::Latin}) {
        EXPECT_FALSE(availableFonts(s, FontUse::Training).empty());
        EXPECT_FALSE(availableFonts(s, FontUse::HeldOut).empty());
    }
    EXPECT_FALSE(availableFonts(Script::Latin, FontUse::FurtherTraining).empty());
}

// The monospaced faces that train and measure are those whose narrow and wide letters take one
// cell; a proportional face fails the same measure.
TEST(Fonts, MonospacedFacesGiveEveryLetterOneCell)
{
    const auto cellWidths = [](const FontInfo& info) {
        std::string error;
        const auto font = Font::open(info, &error);
        EXPECT_NE(font, nullptr) << info.id << ": " << error;
        std::set<long> widths;
        if (!font) return widths;
        const RenderedLine line = font->renderLine(U"ilmW1.@", 100, Direction::Horizontal);
        for (const CharBox& c : line.chars)
            widths.insert(std::lround(c.cell.width));
        return widths;
    };
    std::vector<FontInfo> mono = availableFonts(Script::Latin, FontUse::Monospaced);
    const std::vector<FontInfo> held = availableFonts(Script::Latin, FontUse::MonospacedHeldOut);
    ASSERT_GE(mono.size(), 10u);
    ASSERT_FALSE(held.empty());
    mono.insert(mono.end(), held.begin(), held.end());
    for (const FontInfo& f : mono) {
        EXPECT_FALSE(isReservedFontName(f.path)) << f.id;
        const std::set<long> widths = cellWidths(f);
        EXPECT_EQ(widths.size(), 1u) << f.id;
    }
    EXPECT_GT(cellWidths(*findFont("dejavu-sans")).size(), 1u);
}

// The program writes the sample card photo and a card with its ground truth.
TEST(RenderProgram, WritesSampleCardAndTruth)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vantrel-render-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string bin = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-render";
    const std::string sample = (dir / "sample.png").string();
    ASSERT_EQ(std::system((bin + " --sample-card " + sample + " >/dev/null").c_str()), 0);
    const cv::Mat photo = cv::imread(sample, cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(photo.empty());
    EXPECT_EQ(photo.type(), CV_8UC1);
    EXPECT_LE(std::max(photo.cols, photo.rows), 1600);
    const std::string again = (dir / "again.png").string();
    ASSERT_EQ(std::system((bin + " --sample-card " + again + " >/dev/null").c_str()), 0);
    auto bytes = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(sample), bytes(again));

    const std::string card = (dir / "card.jpg").string(), truth = (dir / "card.json").string();
    ASSERT_EQ(std::system((bin + " --card latin --seed 3 --size 800x480 --turn 180 --out " + card + " --truth " +
                           truth + " >/dev/null")
                              .c_str()),
              0);
    EXPECT_FALSE(cv::imread(card, cv::IMREAD_GRAYSCALE).empty());
    std::ifstream in(truth);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"turn\": 180"), std::string::npos);
    EXPECT_NE(json.find("\"field\": \"E-MAIL\""), std::string::npos);
    EXPECT_NE(json.find("\"colour\": 1"), std::string::npos);
    const std::string reserved = std::string(defaultFontRoot()) + "/opentype/urw-base35/NimbusSans-Regular.otf";
    EXPECT_NE(std::system((bin + " --line x --font " + reserved + " --out " + card + " 2>/dev/null").c_str()), 0);
    const std::string allowed = std::string(defaultFontRoot()) + "/truetype/dejavu/DejaVuSans.ttf";
    EXPECT_EQ(std::system((bin + " --line Ab --font " + allowed + " --out " + card + " >/dev/null").c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A sideways line is the horizontal line turned a quarter turn clockwise: the same ink, reading
// top to bottom, the text's top towards the right; its boxes name the text's own corners.
TEST(RenderPage, SidewaysLineReadsDownwards)
{
    FontSet fonts;
    std::string error;
    LineSpec line;
    line.text = "kap.lee@example";
    line.font = "dejavu-sans";
    line.pixelSize = 30;
    line.position = {40, 30};
    PageSpec across;
    across.width = 500;
    across.height = 200;
    across.lines = {line};
    line.direction = Direction::Vertical;
    line.sideways = true;
    PageSpec down;
    down.width = 200;
    down.height = 500;
    down.lines = {line};
    const Page a = render(across, fonts);
    const Page d = render(down, fonts);
    ASSERT_EQ(a.lines.size(), 1u);
    ASSERT_EQ(d.lines.size(), 1u);
    const LineTruth& t = d.lines[0];
    EXPECT_EQ(t.direction, Direction::Vertical);
    EXPECT_TRUE(t.sideways);
    EXPECT_FALSE(a.lines[0].sideways);
    cv::Mat inkA, inkD;
    cv::subtract(cv::Scalar(235), a.image, inkA);
    cv::subtract(cv::Scalar(235), d.image, inkD);
    EXPECT_EQ(cv::sum(inkA)[0], cv::sum(inkD)[0]);

    // The text's top-left corner lies at the top right of the ink, its bottom-left at the top left.
    const QuadBounds b = quadBounds(t.box);
    EXPECT_EQ(t.box[0], cv::Point2d(b.x1, b.y0));
    EXPECT_EQ(t.box[1], cv::Point2d(b.x1, b.y1));
    EXPECT_EQ(t.box[2], cv::Point2d(b.x0, b.y1));
    EXPECT_EQ(t.box[3], cv::Point2d(b.x0, b.y0));
    const QuadBounds ba = quadBounds(a.lines[0].box);
    EXPECT_EQ(b.x1 - b.x0, ba.y1 - ba.y0);
    EXPECT_EQ(b.y1 - b.y0, ba.x1 - ba.x0);

    // Characters follow each other downwards, each as large as across, with the same corner order.
    ASSERT_EQ(t.chars.size(), a.lines[0].chars.size());
    double lastY = -1e9;
    for (std::size_t k = 0; k < t.chars.size(); ++k) {
        const CharTruth& ch = t.chars[k];
        SCOPED_TRACE(k);
        const QuadBounds cb = quadBounds(ch.box), ca = quadBounds(a.lines[0].chars[k].box);
        EXPECT_EQ(ch.box[0], cv::Point2d(cb.x1, cb.y0));
        EXPECT_EQ(ch.box[2], cv::Point2d(cb.x0, cb.y1));
        EXPECT_EQ(ch.cell[0], cv::Point2d(quadBounds(ch.cell).x1, quadBounds(ch.cell).y0));
        EXPECT_EQ(cb.x1 - cb.x0, ca.y1 - ca.y0);
        EXPECT_EQ(cb.y1 - cb.y0, ca.x1 - ca.x0);
        EXPECT_GT((cb.y0 + cb.y1) / 2, lastY);
        lastY = (cb.y0 + cb.y1) / 2;
    }
    // Ascender of k towards the right, descender of p towards the left of a's baseline side.
    const QuadBounds k = quadBounds(t.chars[0].box), al = quadBounds(t.chars[1].box), p = quadBounds(t.chars[2].box);
    EXPECT_GT(k.x1, al.x1 + 3);
    EXPECT_LT(p.x0, al.x0 - 3);

    // Every ink pixel inside the line box and a character box; the ink mask on the same pixels.
    const Page blank = render(onlyLine(down, -1), fonts);
    const std::vector<cv::Point> ink = inkPixels(d.image, blank.image, 0);
    ASSERT_GT(ink.size(), 100u);
    int outside = 0, outsideChars = 0;
    for (const cv::Point& px : ink) {
        outside += !quadContains(t.box, px);
        bool inChar = false;
        for (const CharTruth& ch : t.chars) {
            inChar = inChar || (!ch.blank && quadContains(ch.box, px));
        }
        outsideChars += !inChar;
    }
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(outsideChars, 0);
    cv::Mat mask;
    ASSERT_TRUE(lineInkMask(down, 0, fonts, &mask, &error)) << error;
    std::vector<cv::Point> masked;
    cv::findNonZero(mask, masked);
    EXPECT_EQ(masked.size(), ink.size());

    // Alone on its own page, the page is the turned line's size.
    Page alone;
    ASSERT_TRUE(renderLinePage(line, 5, 235, Degradation{}, fonts, &alone, &error)) << error;
    Page alongside;
    line.sideways = false;
    line.direction = Direction::Horizontal;
    ASSERT_TRUE(renderLinePage(line, 5, 235, Degradation{}, fonts, &alongside, &error)) << error;
    EXPECT_EQ(alone.image.cols, alongside.image.rows);
    EXPECT_EQ(alone.image.rows, alongside.image.cols);
    EXPECT_TRUE(alone.lines[0].sideways);
    EXPECT_NE(truthJson(alone, {}).find("\"sideways\": true"), std::string::npos);
    EXPECT_EQ(truthJson(alongside, {}).find("sideways"), std::string::npos);
}

// Shapes under the text are drawn but get no truth; a hidden line leaves only its band.
TEST(RenderPage, ShapesAndBands)
{
    FontSet fonts;
    PageSpec pageSpec;
    pageSpec.width = 400;
    pageSpec.height = 200;
    pageSpec.shapes = {{Shape::Kind::Disc, cv::Rect(300, 20, 60, 60), 30, 0},
                       {Shape::Kind::Rule, cv::Rect(20, 150, 200, 3), 30, 0},
                       {Shape::Kind::Frame, cv::Rect(0, 0, 400, 200), 30, 2}};
    LineSpec line;
    line.text = "Kes trel";
    line.font = "liberation-sans";
    line.pixelSize = 40;
    line.position = {20, 90};
    line.ink = 240;
    line.ground = 20;
    pageSpec.lines = {line};
    const Page page = render(pageSpec, fonts);
    ASSERT_EQ(page.lines.size(), 1u);
    EXPECT_EQ(page.lines[0].colour, 2);
    EXPECT_EQ(page.image.at<uint8_t>(50, 330), 30);
    EXPECT_EQ(page.image.at<uint8_t>(151, 100), 30);
    EXPECT_EQ(page.image.at<uint8_t>(100, 0), 30);
    EXPECT_EQ(page.image.at<uint8_t>(100, 200), 235);
    // The band reaches beyond the ink on every side.
    const Quad& box = page.lines[0].box;
    const cv::Point inside(int(box[0].x) - 2, int(box[0].y) - 2);
    EXPECT_EQ(page.image.at<uint8_t>(inside), 20);
    // Advance cells follow each other; the blank keeps its cell as its box.
    const std::vector<CharTruth>& chars = page.lines[0].chars;
    ASSERT_EQ(chars.size(), 8u);
    EXPECT_TRUE(chars[3].blank);
    EXPECT_EQ(chars[3].box, chars[3].cell);
    for (std::size_t k = 1; k < chars.size(); ++k) {
        EXPECT_NEAR(chars[k].cell[0].x, chars[k - 1].cell[1].x, 1e-9);
        EXPECT_FALSE(k != 3 && chars[k].blank);
    }

    // Every degradation at once on the smallest pages.
    for (int side : {1, 2, 5}) {
        PageSpec tiny;
        tiny.width = side;
        tiny.height = side;
        tiny.degradation = photoDegradation(3, 5.0, 1.0);
        tiny.degradation.keystone = 0.2;
        tiny.degradation.keystoneSide = -0.2;
        tiny.degradation.quarterTurns = 1;
        tiny.degradation.saltPepper = 0.5;
        const Page small = render(tiny, fonts);
        EXPECT_EQ(small.image.size(), cv::Size(side, side));
    }

    std::string error;
    Page refused;
    pageSpec.width = kMaxPageSide + 1;
    EXPECT_FALSE(renderPage(pageSpec, fonts, &refused, &error));
    pageSpec.width = 400;
    pageSpec.degradation.margin = 1 << 30;
    EXPECT_FALSE(renderPage(pageSpec, fonts, &refused, &error));
}

}  // namespace

// A stem five pixels wide with a one-pixel bar out of its middle, and a frame of even strokes.
TEST(HairlineThinning, ThinsOnlyStrokesThinnerThanTheStems)
{
    cv::Mat contrast = cv::Mat::zeros(40, 60, CV_8U);
    for (int x : {5, 20, 35, 50}) {
        contrast(cv::Rect(x, 4, 5, 32)).setTo(255);
    }
    contrast(cv::Rect(10, 20, 10, 1)).setTo(255);
    EXPECT_EQ(stemWidth(contrast), 5);
    EXPECT_GT(hairlineShare(contrast, 0.6), 0);

    cv::Mat thinned = contrast.clone();
    thinHairlines(thinned, {0.6, 0.3});
    EXPECT_NEAR(thinned.at<uint8_t>(20, 14), 77, 1);  // the bar keeps 0.3 of its ink
    EXPECT_EQ(cv::countNonZero(thinned(cv::Rect(0, 0, 60, 20)) != contrast(cv::Rect(0, 0, 60, 20))), 0);
    EXPECT_EQ(cv::countNonZero(thinned(cv::Rect(20, 0, 40, 40)) != contrast(cv::Rect(20, 0, 40, 40))), 0);

    cv::Mat even = cv::Mat::zeros(40, 40, CV_8U);
    cv::rectangle(even, cv::Rect(5, 5, 30, 30), cv::Scalar(255), 4);
    const cv::Mat before = even.clone();
    EXPECT_EQ(hairlineShare(even, 0.6), 0);
    thinHairlines(even, {0.6, 0.3});
    EXPECT_EQ(cv::countNonZero(even != before), 0);
    thinHairlines(even, {0.0, 0.3});  // fraction 0: no change
    EXPECT_EQ(cv::countNonZero(even != before), 0);
}

// A line drawn with the thinning loses ink only where the face's strokes are thin.
TEST(HairlineThinning, LineOfAFaceOfThinStrokesLosesInk)
{
    FontSet fonts;
    std::string error;
    LineSpec line;
    line.text = "Hamburgefonstiv 0123";
    line.font = "noto-serif";
    line.pixelSize = 40;
    Page plain, thinned;
    ASSERT_TRUE(renderLinePage(line, 8, 235, {}, fonts, &plain, &error)) << error;
    line.hairlines = {0.6, 0.2};
    ASSERT_TRUE(renderLinePage(line, 8, 235, {}, fonts, &thinned, &error)) << error;
    ASSERT_EQ(plain.image.size(), thinned.image.size());
    const int inkPlain = cv::countNonZero(plain.image < 128), inkThinned = cv::countNonZero(thinned.image < 128);
    EXPECT_LT(inkThinned, inkPlain);
    EXPECT_GT(inkThinned, inkPlain / 2);
}
