// Detection over rendered card pages: lines found, stray boxes, direction and colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "quality.h"
#include "render/card.h"

using namespace vantrel;
using namespace vantrel::detect_test;

namespace {

struct Kind {
    const char* name;
    render::Degradation d;
};

std::vector<Kind> kinds()
{
    std::vector<Kind> k;
    k.push_back({"clean", {}});
    render::Degradation blur;
    blur.blur = 1.5;
    k.push_back({"blur", blur});
    render::Degradation noise;
    noise.noise = 12;
    noise.saltPepper = 0.002;
    k.push_back({"noise", noise});
    render::Degradation jpeg;
    jpeg.jpegQuality = 40;
    k.push_back({"jpeg", jpeg});
    render::Degradation contrast;
    contrast.contrast = 0.35;
    contrast.gamma = 1.3;
    k.push_back({"contrast", contrast});
    render::Degradation dark;
    dark.invert = true;
    k.push_back({"light-on-dark", dark});
    render::Degradation darkNoisy;
    darkNoisy.invert = true;
    darkNoisy.blur = 1.0;
    darkNoisy.noise = 8;
    darkNoisy.jpegQuality = 60;
    k.push_back({"light-on-dark degraded", darkNoisy});
    return k;
}

void drawRun(const render::Page& page, const Run& run, const std::string& path)
{
    cv::Mat out;
    cv::cvtColor(page.image, out, cv::COLOR_GRAY2BGR);
    for (const auto& l : page.lines)
        for (int k = 0; k < 4; ++k)
            cv::line(out, l.box[k], l.box[(k + 1) % 4], cv::Scalar(0, 200, 0), 1);
    for (const auto& b : run.boxes)
        cv::rectangle(out, b.rect(), b.colour == 2 ? cv::Scalar(255, 0, 0) : cv::Scalar(0, 0, 255), 2);
    cv::imwrite(path, out);
}

}  // namespace

TEST(DetectionQuality, RenderedCardsMeetTheGates)
{
    render::FontSet fonts;
    const char* dump = std::getenv("VANTREL_DETECT_DUMP");
    const struct {
        render::CardStyle style;
        const char* name;
        int w, h;
    } styles[] = {
        {render::CardStyle::Japanese, "jp", 1600, 1000},
        {render::CardStyle::Latin, "latin", 1600, 1000},
        {render::CardStyle::JapaneseVertical, "jp-vertical", 1000, 1600},
    };
    Figures total;
    for (const auto& st : styles) {
        for (const auto& kind : kinds()) {
            Figures part;
            for (uint64_t seed = 1; seed <= 5; ++seed) {
                render::Card card;
                std::string error;
                ASSERT_TRUE(render::makeCard(st.style, seed * 7919 + st.w, st.w, st.h, "", fonts, &card, &error))
                    << error;
                card.pageSpec.degradation = kind.d;
                card.pageSpec.degradation.seed = seed;
                render::Page page;
                ASSERT_TRUE(render::renderPage(card.pageSpec, fonts, &page, &error)) << error;
                const detect_test::Run run = detect(page.image);
                const Figures f = measure(page, run, st.style == render::CardStyle::JapaneseVertical);
                if (dump && (f.found < f.lines || f.strayBoxes || f.undecided || f.verticalRight < f.verticalPages ||
                             f.darkRight < f.darkLines)) {
                    const std::string path =
                        std::string(dump) + "/" + st.name + "-" + kind.name + "-" + std::to_string(seed) + ".png";
                    drawRun(page, run, path);
                    std::printf("%s: %s\n", path.c_str(), f.text().c_str());
                }
                part.add(f);
            }
            std::printf("%-12s %-24s %s\n", st.name, kind.name, part.text().c_str());
            total.add(part);
        }
    }
    std::printf("all: %s\n", total.text().c_str());
    RecordProperty("figures", total.text());
    EXPECT_GE(total.found * 100, total.lines * 97) << total.text();
    EXPECT_LE(total.strayBoxes * 100, total.boxes * 3) << total.text();
    EXPECT_EQ(total.verticalRight, total.verticalPages) << total.text();
    EXPECT_EQ(total.darkRight, total.darkLines) << total.text();
    EXPECT_EQ(total.undecided, 0) << total.text();
    // Vertical strings keep their first and last strokes: 229 of 236 found lines (190 of 237 when
    // the box stopped at the last plane pixel of the components).
    EXPECT_GE(total.verticalWhole * 100, total.verticalFound * 97) << total.text();
}
