// Detects the text strings of an image file as the recognition drivers do and prints their boxes.
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "mo_api.h"
#include "cli/args.h"
#include "page_image.h"

namespace {

constexpr int kScale = 5;

const char* const kUsage =
    "usage: vantrel-detect [--no-distortion] [--] IMAGE\n"
    "Detects the text strings of IMAGE (PNG, JPEG, BMP, TIFF, WebP or PNM; each side 64 to 1920\n"
    "pixels) and prints \"direction D count N\", then per string its four corners and colour.\n"
    "  --no-distortion  detect without the distortion correction\n"
    "  --help           this text\n"
    "  --               ends the options (for a file name that starts with '-')\n";

}  // namespace

int main(int argc, char** argv)
{
    bool distortion = true;
    std::string path;
    vantrel::cli::Args args("vantrel-detect", kUsage, argc, argv);
    while (args.next()) {
        if (args.flag("--no-distortion"))
            distortion = false;
        else if (args.operand() && path.empty())
            path = args.current();
        else
            return args.refuse();
    }
    if (args.stopped()) return args.status();
    if (path.empty()) return args.usage();
    cv::Mat grey;
    if (!vantrel::pageio::readGreyPage(path, "vantrel-detect", &grey)) return 2;

    vantrel::pageio::EngineHandle engine;
    MO_INT32 rc = engine.open(kScale);
    const MO_HANDLE h = engine.h;
    if (rc == MO_OK)
        rc = mo_dtstr_init(h, MO_LAYOUT_LINES, MO_DIRECTION_DECIDE, MO_COLOUR_DECIDE, MO_SKEW_OFF,
                           distortion ? MO_DISTORTION_ON : MO_DISTORTION_OFF);
    if (rc != MO_OK) {
        std::fprintf(stderr, "vantrel-detect: engine set-up failed: %s\n", vantrel::pageio::statusName(rc));
        return 1;
    }
    MO_INT32 busy = 1;
    for (int calls = 0; calls < 1000 && rc == MO_OK; ++calls) {
        rc = mo_dtstr_get_status(h, &busy);
        if (rc != MO_OK || !busy) break;
        rc = mo_dtstr_multi_sub(h, grey.data, grey.cols, grey.rows, 0, 0, grey.cols, grey.rows);
    }
    MO_INT32 count = 0, direction = 0;
    if (rc == MO_UNANALYZABLE) {
        count = 0;
    } else if (rc != MO_OK) {
        std::fprintf(stderr, "vantrel-detect: mo_dtstr_multi_sub: %s\n", vantrel::pageio::statusName(rc));
        mo_close_handle(h);
        return 1;
    } else if (mo_dtstr_get_num(h, &count) != MO_OK) {
        count = 0;
    }
    if (mo_dtstr_get_direction(h, &direction) != MO_OK) direction = 0;
    std::printf("direction %d count %d\n", direction, count);
    for (MO_INT32 i = 0; i < count; ++i) {
        MO_INT32 p[8], c = 0;
        if (mo_dtstr_get_point(h, i, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) != MO_OK) continue;
        if (mo_dtstr_get_color(h, i, &c) != MO_OK) c = 0;
        std::printf("%d %d %d %d %d %d %d %d %d\n", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], c);
    }
    mo_close_handle(h);
    return 0;
}
