// Detects the text strings of an image file as the recognition drivers do and prints their boxes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include "mo_api.h"

namespace {

constexpr int kMaxSide = 1920;
constexpr int kScale = 5;

int usage() {
    std::fprintf(stderr, "usage: vantrel-detect [--no-distortion] IMAGE\n");
    return 2;
}

// Grey as the drivers make it from 24-bit colour: (11 B + 59 G + 30 R) / 100.
cv::Mat toGrey(const cv::Mat& bgr) {
    cv::Mat grey(bgr.rows, bgr.cols, CV_8U);
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* in = bgr.ptr<cv::Vec3b>(y);
        uint8_t* out = grey.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x) out[x] = static_cast<uint8_t>((11 * in[x][0] + 59 * in[x][1] + 30 * in[x][2]) / 100);
    }
    return grey;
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
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);

    cv::Mat colour;
    try {
        colour = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        colour.release();
    }
    if (colour.empty()) {
        std::fprintf(stderr, "vantrel-detect: cannot read an image from %s\n", path.c_str());
        return 2;
    }
    if (colour.cols > kMaxSide || colour.rows > kMaxSide) {
        std::fprintf(stderr, "vantrel-detect: %s is %d x %d; at most %d pixels on a side are accepted\n", path.c_str(),
                     colour.cols, colour.rows, kMaxSide);
        return 2;
    }
    if (colour.cols < 64 || colour.rows < 64) {
        std::fprintf(stderr, "vantrel-detect: %s is %d x %d; at least 64 pixels on a side are needed\n", path.c_str(),
                     colour.cols, colour.rows);
        return 2;
    }
    cv::Mat grey = toGrey(colour);

    MO_INT32 hsize = 0;
    mo_get_handle_size(&hsize);
    std::vector<uint32_t> block(static_cast<size_t>(hsize) / 4 + 1);
    MO_HANDLE h = reinterpret_cast<MO_HANDLE>(block.data());
    MO_UINT32 need = 0;
    MO_INT32 rc = mo_create_handle(h, static_cast<MO_UINT32>(hsize));
    if (rc == MO_OK) rc = mo_get_memory_size(h, &need, kMaxSide, kMaxSide, kScale);
    std::vector<uint32_t> work;
    if (rc == MO_OK) {
        work.resize(need / 4 + 1);
        rc = mo_set_handle(h, reinterpret_cast<MO_UINT8*>(work.data()), need);
    }
    if (rc == MO_OK) rc = mo_dtstr_init(h, 2048, 64, 4, 1, distortion ? 1 : 2);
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
