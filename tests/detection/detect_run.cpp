#include "detect_run.h"

#include <cstring>
#include <vector>

#include "mt_work.h"

namespace vantrel::detect_test {

cv::Rect Box::rect() const {
    int x0 = corners[0], y0 = corners[1], x1 = corners[0], y1 = corners[1];
    for (int k = 0; k < 4; ++k) {
        x0 = std::min(x0, corners[2 * k]);
        x1 = std::max(x1, corners[2 * k]);
        y0 = std::min(y0, corners[2 * k + 1]);
        y1 = std::max(y1, corners[2 * k + 1]);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Run detect(const cv::Mat& grey, const Config& config) {
    Run run;
    int32_t need = 0, rs = 0;
    mt_get_size(1920, 1920, &need, &rs, config.scale);
    std::vector<uint32_t> work(static_cast<size_t>(need) / 4 + 1);
    MT_RESULT result;
    std::memset(&result, 0, sizeof result);
    MT_PARAM p{config.layout, config.direction, config.scale, config.colour, config.skew - 1, config.distortion};
    uint16_t state = 0x100;
    while (state != 0 && run.calls < config.maxCalls) {
        run.states.push_back(state);
        ++run.calls;
        const int rc = mt_div_detect_string(grey.data, grey.cols, grey.rows, 0, 0, grey.cols, grey.rows,
                                            reinterpret_cast<uint8_t*>(work.data()), &result, &p, &state);
        run.status = rc == 0 ? 0 : (rc == -2 ? -4 : -1);
        if (rc != 0) break;
    }
    int32_t dir = 0;
    run.direction = mt_get_direction(&result, &dir) == 0 ? dir : 0;
    int32_t n = 0;
    if (mt_get_string_number(&result, &n) != 0) n = 0;
    for (int i = 0; i < n; ++i) {
        Box b;
        auto& c = b.corners;
        if (mt_get_coordinate_value(&result, i, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0) continue;
        int32_t col = 0;
        b.colour = mt_get_color(&result, i, &col) == 0 ? col : 0;
        run.boxes.push_back(b);
    }
    return run;
}

}  // namespace vantrel::detect_test
