// Small hand-made dictionaries and a classifier context for the tests.
#pragma once

#include <memory>
#include <vector>

#include "dic_writer.h"
#include "recognition/pvs_dic.h"
#include "recognition/pvs_rcog.h"

namespace rcogtest {

constexpr int kD = 58;

// Template whose mean is `base` everywhere except `far` features off by `delta`.
inline vantrel::dic::Template make_template(uint16_t code, uint8_t base, int far, int delta, int16_t bias = 0)
{
    vantrel::dic::Template t;
    t.lang = 0x0001;
    t.code = code;
    t.attr = 0x0100;
    t.bias = bias;
    t.mean.assign(kD, base);
    for (int i = 0; i < far && i < kD; ++i)
        t.mean[i] = static_cast<uint8_t>(base + delta);
    t.weight.assign(1, 0);
    t.axes.assign(kD, 0);
    for (int i = 0; i < kD; ++i)
        t.order.push_back(static_cast<uint8_t>(i));
    return t;
}

inline vantrel::dic::Image small_image()
{
    vantrel::dic::Image img;
    img.dim = kD;
    img.axes = 1;
    img.rank = vantrel::dic::linear_rank(100);
    return img;
}

struct Ctx {
    std::vector<uint8_t> image;
    std::unique_ptr<PVS_RCOG_LINE> line = std::make_unique<PVS_RCOG_LINE>();
    std::unique_ptr<PVS_RCOG_BOX> last = std::make_unique<PVS_RCOG_BOX>();
    std::unique_ptr<PVS_RCOG_STORE> store = std::make_unique<PVS_RCOG_STORE>();
    std::unique_ptr<PVS_DIC_INFO> dic = std::make_unique<PVS_DIC_INFO>();
    std::unique_ptr<PVS_RCOG_WORK> work = std::make_unique<PVS_RCOG_WORK>();
    PVS_RCOG_CTX ctx{};

    explicit Ctx(const vantrel::dic::Image& img, uint32_t option = 0) : image(vantrel::dic::write(img))
    {
        *line = {};
        *store = {};
        *dic = {};
        ctx = {option, 0, line.get(), last.get(), store.get(), dic.get(), work.get(), nullptr};
        pvs_rcog_pass_start(&ctx, 1);
        dic->class_mask = 0xFFFFFFFFu;
        dic->lang_mask = 0xFFFF;
        loaded = pvs_dic_validate(image.data(), image.size()) == 0 &&
                 pvs_dicread(image.data(), dic.get(), &line->layout) == 0;
        line->max_height = 64;
        line->line_h = 64;
    }
    bool loaded = false;
};

}  // namespace rcogtest
