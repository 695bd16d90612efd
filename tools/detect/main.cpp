// Detects the text strings of an image file as the recognition drivers do and prints their boxes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "mo_api.h"
#include "page_image.h"

namespace {

constexpr int kScale = 5;

int usage() {
    std::fprintf(stderr, "usage: vantrel-detect [--no-distortion] IMAGE\n");
    return 2;
}

const char* statusName(MO_INT32 s) {
    switch (s) {
    case MO_OK: return "MO_OK";
    case MO_NG: return "MO_NG";
    case MO_ERROR_INVALID_PARAMETER: return "MO_ERROR_INVALID_PARAMETER";
    case MO_UNANALYZABLE: return "MO_UNANALYZABLE";
    case MO_ERROR_INVALID_HANDLE: return "MO_ERROR_INVALID_HANDLE";
    default: return "unknown status";
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool distortion = true;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-distortion") == 0) distortion = false;
        else if (argv[i][0] == '-' && argv[i][1] != '\0') return usage();
        else if (path.empty()) path = argv[i];
        else return usage();
    }
    if (path.empty()) return usage();
    cv::Mat grey;
    if (!vantrel::pageio::readGreyPage(path, "vantrel-detect", &grey)) return 2;

    vantrel::pageio::EngineHandle engine;
    MO_INT32 rc = engine.open(kScale);
    const MO_HANDLE h = engine.h;
    if (rc == MO_OK) rc = mo_dtstr_init(h, MO_LAYOUT_LINES, MO_DIRECTION_DECIDE, MO_COLOUR_DECIDE, MO_SKEW_OFF,
                                        distortion ? MO_DISTORTION_ON : MO_DISTORTION_OFF);
    if (rc != MO_OK) {
        std::fprintf(stderr, "vantrel-detect: engine set-up failed: %s\n", statusName(rc));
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
        std::fprintf(stderr, "vantrel-detect: mo_dtstr_multi_sub: %s\n", statusName(rc));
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
