#include "page_image.h"

#include <cstdint>
#include <cstdio>

#include <opencv2/core/utils/logger.hpp>
#include <opencv2/imgcodecs.hpp>

#include "cli/image_size.h"
#include "cli/input_file.h"

namespace vantrel::pageio {

cv::Mat toGrey(const cv::Mat& bgr)
{
    cv::Mat grey(bgr.rows, bgr.cols, CV_8U);
    for (int y = 0; y < bgr.rows; ++y) {
        const cv::Vec3b* in = bgr.ptr<cv::Vec3b>(y);
        uint8_t* out = grey.ptr<uint8_t>(y);
        for (int x = 0; x < bgr.cols; ++x)
            out[x] = static_cast<uint8_t>((11 * in[x][0] + 59 * in[x][1] + 30 * in[x][2]) / 100);
    }
    return grey;
}

bool readGreyPage(const std::string& path, const char* tool, cv::Mat* grey)
{
    // The size comes from the header first: a small file may decode into a huge page.
    if (!cli::checkInputFile(tool, path) || !cli::checkImageSize(tool, path, kMinSide, kMaxSide)) return false;
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
    cv::Mat colour;
    try {
        colour = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        colour.release();
    }
    if (colour.empty()) {
        std::fprintf(stderr, "%s: cannot read an image from %s\n", tool, cli::shownName(path).c_str());
        return false;
    }
    if (!cli::checkSides(tool, path, colour.cols, colour.rows, kMinSide, kMaxSide)) return false;
    *grey = toGrey(colour);
    return true;
}

const char* statusName(MO_INT32 status)
{
    switch (status) {
    case MO_OK:
        return "MO_OK";
    case MO_NG:
        return "MO_NG";
    case MO_ERROR_INVALID_PARAMETER:
        return "MO_ERROR_INVALID_PARAMETER";
    case MO_UNANALYZABLE:
        return "MO_UNANALYZABLE";
    case MO_ERROR_INVALID_HANDLE:
        return "MO_ERROR_INVALID_HANDLE";
    default:
        return "unknown status";
    }
}

MO_INT32 EngineHandle::open(MO_INT32 scale)
{
    MO_INT32 size = 0;
    mo_get_handle_size(&size);
    block.assign(static_cast<size_t>(size) / 4 + 1, 0);
    h = reinterpret_cast<MO_HANDLE>(block.data());
    MO_INT32 rc = mo_create_handle(h, static_cast<MO_UINT32>(size));
    MO_UINT32 need = 0;
    if (rc == MO_OK) rc = mo_get_memory_size(h, &need, kMaxSide, kMaxSide, scale);
    if (rc == MO_OK) {
        work.assign(need / 4 + 1, 0);
        rc = mo_set_handle(h, reinterpret_cast<MO_UINT8*>(work.data()), need);
    }
    return rc;
}

}  // namespace vantrel::pageio
