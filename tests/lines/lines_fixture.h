// A carved engine handle that recognises one line image through the pvs_ layer,
// a tiny dictionary, and a band of pixels to draw on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../engine_frame/engine_fixture.h"
#include "dic_writer.h"
#include "pvs_error.h"
#include "pvs_ocr.h"
#include "recognition/pvs_first_table.h"
#include "recognition/pvs_linerecog.h"
#include "recognition/pvs_kernels.h"
#include "recognition/pvs_line.h"

namespace linetest {

struct Preset {
    uint16_t lang_mask;
    int32_t id;
    uint32_t cls, italic, vert, option;
};
// Language presets as the engine defines them (Latin 1, card 8, Japanese-English 9).
constexpr Preset kLatin{0xff0e, 1, 0x2f, 0x2f00, 0, 0x9114};
constexpr Preset kCard{0x3700, 8, 0x2f002f, 0x2f00, 0, 0x10114};
constexpr Preset kJapanese{0xff0f, 9, 0x2f000f, 0, 0x4f000f, 0x110181};

// Band: 0 ink, 1 background.
struct Band {
    int W, H;
    std::vector<uint8_t> px;
    Band(int w, int h) : W(w), H(h), px(static_cast<size_t>(w * h), 1) {}
    void ink(int x, int y, int w, int h)
    {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                if (r >= 0 && r < H && c >= 0 && c < W) px[r * W + c] = 0;
    }
    uint8_t* data() { return px.data(); }
};

// Dictionary of a few classes whose means differ; every class in group 0 with all language bits.
inline std::vector<uint8_t> tiny_dictionary(const std::vector<uint16_t>& codes, uint16_t attr = 0x0107)
{
    vantrel::dic::Image img;
    img.dim = 58;
    img.axes = 1;
    img.rank = vantrel::dic::linear_rank(100);
    for (size_t k = 0; k < codes.size(); ++k) {
        vantrel::dic::Template t;
        t.lang = 0xFFFF;
        t.code = codes[k];
        t.attr = attr;
        t.mean.assign(58, static_cast<uint8_t>(20 + 30 * k));
        t.weight.assign(1, 0);
        t.axes.assign(58, 0);
        for (int i = 0; i < 58; ++i)
            t.order.push_back(static_cast<uint8_t>(i));
        for (int g = 0; g < 32; ++g)
            img.groups[g].push_back(t);
    }
    return vantrel::dic::write(img);
}

struct Rig {
    EngineMemory mem;
    PVS_HANDLE* p = nullptr;
    std::vector<uint8_t> dic;
    std::vector<uint16_t> states;
    // Scale of a line image that fits as it is (below PVS_SCALE_ONE: drawn larger than its string).
    int32_t scale_as = PVS_SCALE_ONE;
    // A stage the recognition stops at, when not 0.
    uint16_t stop_at = 0;

    explicit Rig(const Preset& preset, std::vector<uint8_t> dictionary) : mem(1920, 1920, 5), dic(std::move(dictionary))
    {
        p = mem.pvs();
        pvs_set_language(p, preset.lang_mask);
        pvs_set_language_info(p, preset.id, 0);
        pvs_set_class(p, preset.cls);
        pvs_set_class_italic(p, preset.italic);
        pvs_set_class_vert(p, preset.vert);
        pvs_set_option(p, preset.option, preset.option);
        pvs_set_dictionary(p, dic.data());
        pvs_ocr_all_init(p, mo_hb_shared(mem.h), 0);
        // the first-stage table of the dictionary, as the drivers hand it in
        uint32_t size = 0;
        if (pvs_first_table_size(dic.data(), &size) == 0) {
            first_table.resize(size);
            if (pvs_first_table_build(dic.data(), first_table.data(), size) != 0) first_table.clear();
        }
        use_first_table(true);
    }
    void set_option(uint32_t option) { pvs_set_option(p, option, option); }
    // Whether the classifier may read the first-stage table (at the vector kernel levels).
    void use_first_table(bool on)
    {
        mo_ptr_set(&p->first_table, on && !first_table.empty() ? first_table.data() : nullptr);
    }
    std::vector<uint8_t> first_table;

    // Recognises a grey line image (w x h, dark on light) placed at the top-left of a page: as it
    // is when it fits the line image (the line cut would draw a small one larger), else as cut.
    int32_t run(const std::vector<uint8_t>& grey, int w, int h, int vertical = 0)
    {
        const int pw = w < 64 ? 64 : w, ph = h < 64 ? 64 : h;
        std::vector<uint8_t> page(static_cast<size_t>(pw * ph), 255);
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                page[r * pw + c] = grey[r * w + c];
        MO_UINT8* line = nullptr;
        if (pvs_get_work_mem(p, &line) != 0) return -100;
        MO_INT32 lw = 0, lh = 0, scale = 0, mark = 0;
        int32_t rc = pvs_ocr_cutimage(page.data(), pw, ph, 1, 0, 0, w - 1, 0, w - 1, h - 1, 0, h - 1, line, &lw, &lh,
                                      &scale, vertical, &mark);
        if (rc != 0) return rc;
        const int across = vertical ? w : h, along = vertical ? h : w;
        if (mark == 0 && across >= PVS_LINE_MIN && across <= PVS_LINE_MAX_ACROSS && along <= PVS_LINE_MAX_ALONG) {
            std::copy(grey.begin(), grey.begin() + w * h, line);
            lw = w;
            lh = h;
            scale = scale_as;
        }
        keep_page = page;
        if (!kernel_check) return recognise(line, pw, ph, lw, lh, scale, vertical, mark);
        // The line from the same engine state at every other kernel level, then at the handle's own:
        // the line results and the steps taken must not differ in a byte.
        const std::vector<std::uint32_t> work_before = mem.work, block_before = mem.block;
        const int32_t own = p->kernel_level;
        struct Outcome {
            int32_t level, rc;
            std::vector<uint16_t> states;
            std::vector<uint8_t> string;
        };
        auto outcome = [&](int32_t level) {
            mem.work = work_before;
            mem.block = block_before;
            p->kernel_level = level;
            Outcome o{level, recognise(line, pw, ph, lw, lh, scale, vertical, mark), states, {}};
            const auto* bytes = reinterpret_cast<const uint8_t*>(&p->line.work);
            o.string.assign(bytes, bytes + sizeof(PVS_STRING));
            return o;
        };
        std::vector<Outcome> others;
        for (int32_t level : {PVS_KERNEL_SCALAR, PVS_KERNEL_SSE2, PVS_KERNEL_AVX2})
            if (level != own && pvs_kernel_supported(level)) others.push_back(outcome(level));
        const Outcome mine = outcome(own);
        for (const Outcome& o : others) {
            EXPECT_EQ(o.rc, mine.rc) << "kernel level " << o.level << " against " << own;
            EXPECT_EQ(o.states, mine.states) << "kernel level " << o.level << " against " << own;
            EXPECT_TRUE(o.string == mine.string)
                << "line result differs at kernel level " << o.level << " against " << own;
        }
        return mine.rc;
    }
    int32_t recognise(MO_UINT8* line, int pw, int ph, MO_INT32 lw, MO_INT32 lh, MO_INT32 scale, int vertical,
                      MO_INT32 mark)
    {
        int32_t rc = pvs_ocr_init(p, keep_page.data(), pw, ph, line, 0, 0, lw, lh, 0, vertical, 1, scale, mark);
        if (rc != 0) return rc;
        states.clear();
        for (int guard = 0; guard < 5000 && p->line.state != 0; ++guard) {
            if (stop_at != 0 && (p->line.state & 0xFF00) == stop_at) break;
            states.push_back(p->line.state);
            rc = pvs_linerecog(p);
            if (rc != 0) return rc;
        }
        return rc;
    }
    // VANTREL_KERNEL_CHECK=1: run() recognises each line at every kernel level and compares.
    bool kernel_check = std::getenv("VANTREL_KERNEL_CHECK") != nullptr;
    // Stages visited, in order, without repeats.
    std::vector<uint16_t> stages() const
    {
        std::vector<uint16_t> out;
        for (uint16_t s : states) {
            const uint16_t st = s & 0xFF00;
            if (out.empty() || out.back() != st) out.push_back(st);
        }
        return out;
    }
    PVS_STRING& work() { return p->line.work; }
    std::vector<uint8_t> keep_page;
};

// Grey line from a band: ink 0 becomes 20, background 235.
inline std::vector<uint8_t> grey_of(const Band& b)
{
    std::vector<uint8_t> g(b.px.size());
    for (size_t k = 0; k < g.size(); ++k)
        g[k] = b.px[k] == 0 ? 20 : 235;
    return g;
}

}  // namespace linetest
