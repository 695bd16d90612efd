#include "dic_writer.h"

namespace vantrel::dic {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

}  // namespace

std::array<uint32_t, 512> linear_rank(uint32_t step)
{
    std::array<uint32_t, 512> t{};
    for (uint32_t i = 0; i < 512; ++i)
        t[i] = step * i;
    return t;
}

std::vector<uint8_t> write(const Image& img)
{
    const size_t D = img.dim, A = img.axes;
    const size_t R = 60 + 2 * D + A + A * D;
    std::vector<uint8_t> out;
    out.insert(out.end(), img.id.begin(), img.id.end());
    put32(out, img.word4);
    put16(out, img.dim);
    put16(out, img.axes);
    for (auto v : img.dir)
        put16(out, v);
    for (auto v : img.mesh)
        put16(out, v);
    for (auto v : img.cell)
        put16(out, v);
    put16(out, img.frame);
    put16(out, img.inner);
    put16(out, img.first_cap);
    put16(out, img.first_len);
    for (auto v : img.unused)
        put16(out, v);
    for (const auto& g : img.groups)
        put16(out, static_cast<uint32_t>(g.size()));
    // Section lengths: header, rank table, provenance, empty, groups 0..30 (group 31 unlisted).
    put32(out, 252);
    put32(out, 2048);
    put32(out, static_cast<uint32_t>(img.provenance.size()));
    put32(out, 0);
    for (int j = 0; j < 31; ++j)
        put32(out, static_cast<uint32_t>(img.groups[j].size() * R));
    for (auto t : img.rank)
        put32(out, t);
    out.insert(out.end(), img.provenance.begin(), img.provenance.end());
    for (const auto& g : img.groups) {
        for (const auto& t : g) {
            const size_t at = out.size();
            out.resize(at + R, 0);
            uint8_t* p = out.data() + at;
            p[0] = static_cast<uint8_t>(t.lang >> 8);
            p[1] = static_cast<uint8_t>(t.lang);
            for (int i = 0; i < 8; ++i)
                p[12 + i] = t.shape[i];
            p[22] = static_cast<uint8_t>(t.code >> 8);
            p[23] = static_cast<uint8_t>(t.code);
            p[24] = static_cast<uint8_t>(t.attr >> 8);
            p[25] = static_cast<uint8_t>(t.attr);
            p[58] = static_cast<uint8_t>(static_cast<uint16_t>(t.bias) >> 8);
            p[59] = static_cast<uint8_t>(t.bias);
            for (size_t i = 0; i < D && i < t.mean.size(); ++i)
                p[60 + i] = t.mean[i];
            for (size_t a = 0; a < A && a < t.weight.size(); ++a)
                p[60 + D + a] = t.weight[a];
            for (size_t i = 0; i < A * D && i < t.axes.size(); ++i)
                p[60 + D + A + i] = static_cast<uint8_t>(t.axes[i]);
            for (size_t i = 0; i < D; ++i)
                p[60 + D + A + A * D + i] = i < t.order.size() ? t.order[i] : static_cast<uint8_t>(i);
        }
    }
    return out;
}

}  // namespace vantrel::dic
