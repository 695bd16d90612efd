#include "detect_run.h"

#include <cstring>
#include <vector>

#include "mo_api.h"
#include "mo_handle.h"

namespace vantrel::detect_test {

cv::Rect Box::rect() const
{
    int x0 = corners[0], y0 = corners[1], x1 = corners[0], y1 = corners[1];
    for (int k = 0; k < 4; ++k) {
        x0 = std::min(x0, corners[2 * k]);
        x1 = std::max(x1, corners[2 * k]);
        y0 = std::min(y0, corners[2 * k + 1]);
        y1 = std::max(y1, corners[2 * k + 1]);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Engine::Engine(int max_width, int max_height, int scale)
{
    MO_INT32 size = 0;
    mo_get_handle_size(&size);
    block.assign(static_cast<size_t>(size) / 4 + 1, 0);
    h = reinterpret_cast<MO_HANDLE>(block.data());
    mo_create_handle(h, static_cast<MO_UINT32>(size));
    MO_UINT32 need = 0;
    if (mo_get_memory_size(h, &need, max_width, max_height, scale) != MO_OK) return;
    work.assign(need / 4 + 1, 0);
    mo_set_handle(h, reinterpret_cast<MO_UINT8*>(work.data()), need);
}

Engine::~Engine()
{
    mo_close_handle(h);
}

int runSteps(MO_HANDLE h, const cv::Mat& grey, cv::Rect region, int max_calls, std::vector<int>* states)
{
    MO_INT32 busy = 1;
    int rc = MO_OK;
    for (int calls = 0; calls < max_calls; ++calls) {
        rc = mo_dtstr_get_status(h, &busy);
        if (rc != MO_OK || !busy) break;
        if (states) states->push_back(reinterpret_cast<const MO_HANDLE_BLOCK*>(h)->dt_state);
        rc = mo_dtstr_multi_sub(h, grey.data, grey.cols, grey.rows, region.x, region.y, region.width, region.height);
        if (rc != MO_OK) break;
    }
    return rc;
}

Run detect(const cv::Mat& grey, const Config& config)
{
    Run run;
    Engine engine(1920, 1920, config.scale);
    MO_HANDLE h = engine.h;
    run.status = mo_dtstr_init(h, config.layout, config.direction, config.colour, config.skew, config.distortion);
    if (run.status == MO_OK)
        run.status = runSteps(h, grey, cv::Rect(0, 0, grey.cols, grey.rows), config.maxCalls, &run.states);
    run.calls = static_cast<int>(run.states.size());
    const MT_RESULT* result = mo_hb_result(h);
    run.correction = result->correction;
    for (int k = 0; k < 4; ++k)
        run.affine[k] = result->affine[k];
    for (int k = 0; k < 8; ++k)
        run.apex[k] = result->apex[k];
    MO_INT32 dir = 0;
    run.direction = mo_dtstr_get_direction(h, &dir) == MO_OK ? dir : 0;
    MO_INT32 n = 0;
    if (mo_dtstr_get_num(h, &n) != MO_OK) n = 0;
    for (int i = 0; i < n; ++i) {
        Box b;
        auto& c = b.corners;
        if (mo_dtstr_get_point(h, i, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != MO_OK) continue;
        MO_INT32 col = 0;
        b.colour = mo_dtstr_get_color(h, i, &col) == MO_OK ? col : 0;
        run.boxes.push_back(b);
    }
    return run;
}

}  // namespace vantrel::detect_test
