// Assembly: dictionary images from the models, rank tables and bias; the three dictionaries
// checked, measured and written.
#include <cstdio>
#include <cstring>

#include "check.h"
#include "dic_writer.h"
#include "trainer.h"

namespace fs = std::filesystem;

namespace vantrel::train {
namespace {

// Template group of a class; `zero` marks the Japanese-English dictionary's Latin classes that
// read as text after a half turn, kept in group 0, which the direction and card-type jobs leave out.
int groupOf(DicId id, const ClassDef& d, uint32_t c, const std::vector<char>& zero)
{
    const int g = place(id, d).group;
    return g >= 0 && id == DicId::BigJe && c < zero.size() && zero[c] ? 0 : g;
}

}  // namespace

// Classes that have a template in a dictionary.
std::vector<char> inDictionary(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models)
{
    std::vector<char> in(defs.size(), 0);
    for (uint32_t c = 0; c < defs.size(); ++c)
        in[c] = place(id, defs[c]).group >= 0 && models[c].valid;
    return in;
}

Dictionary assemble(DicId id, const std::vector<ClassDef>& defs, const std::vector<ClassModel>& models,
                    const std::vector<uint8_t>& order, const std::array<uint32_t, 512>& rank,
                    const std::vector<int16_t>& bias, const Settings& settings, const std::string& provenance,
                    const std::vector<char>& zero, const std::vector<ClassModel>& small)
{
    Dictionary d{id, {}, {}};
    dic::Image img;
    std::memcpy(img.id.data(), dicIdBytes(id), 4);
    img.word4 = 1;
    const PVS_DIC_HEADER h = featureHeader();
    img.dim = h.dim;
    img.axes = h.axes;
    for (int k = 0; k < 4; ++k) {
        img.dir[k] = h.dir[k];
        img.mesh[k] = h.mesh[k];
        img.cell[k] = h.cell[k];
    }
    img.frame = h.frame;
    img.inner = h.inner;
    img.first_cap = h.first_cap;
    img.first_len = h.first_len;
    img.unused = {kFeatures, static_cast<uint16_t>(settings.rankScale)};
    img.provenance = provenance;
    img.rank = rank;
    const std::vector<char> inDic = inDictionary(id, defs, models);
    // Small print: the upright classes below group 8 also in group g + 24, from their own models.
    auto smallGroup = [&](uint32_t c) {
        const int g = groupOf(id, defs[c], c, zero);
        return c < small.size() && small[c].valid && inDic[c] && g >= 0 && g < 8 ? g + PVS_DIC_SMALL_PRINT : -1;
    };
    auto add = [&](uint32_t c, const ClassModel& m, int g) {
        dic::Template t;
        t.lang = place(id, defs[c]).lang;
        t.shape = twoPass(id) && settings.secondPassShapes ? m.shape0 : m.shape;
        t.code = defs[c].code;
        t.attr = attributeWord(defs[c], m.wide);
        t.bias = bias[c];
        t.mean.assign(m.mean.begin(), m.mean.end());
        t.weight.assign(m.weight.begin(), m.weight.end());
        t.axes.assign(m.axes.begin(), m.axes.end());
        t.order = order;
        img.groups[static_cast<size_t>(g)].push_back(std::move(t));
    };
    for (uint32_t c = 0; c < defs.size(); ++c) {
        if (!inDic[c]) continue;
        add(c, models[c], groupOf(id, defs[c], c, zero));
        if (smallGroup(c) >= 0) add(c, small[c], smallGroup(c));
    }
    for (uint32_t g = 0; g < 32; ++g) {
        for (uint32_t c = 0; c < defs.size(); ++c) {
            if (inDic[c] &&
                (groupOf(id, defs[c], c, zero) == static_cast<int>(g) || smallGroup(c) == static_cast<int>(g)))
                d.classes.push_back(c);
        }
    }
    d.bytes = dic::write(img);
    return d;
}

bool buildDictionaries(const Options& o, const FontLists& fonts, const Plan& plan, const Samples& s, const Models& m,
                       const Calibration& cal, const std::string& provenance, std::ostream& report)
{
    const std::vector<ClassDef>& defs = plan.defs;
    bool ok = true;
    FILE* dump = o.dump.empty() ? nullptr : std::fopen(o.dump.c_str(), "w");
    if (!o.dump.empty() && !dump) std::fprintf(stderr, "vantrel-train: cannot write %s\n", o.dump.c_str());
    for (DicId id : kDics) {
        const Dictionary d =
            assemble(id, defs, m.of(id), m.orderOf(id), cal.rank.at(id), cal.bias.at(id), o.settings, provenance,
                     cal.zero, id == DicId::Latin ? m.smallPrint : std::vector<ClassModel>{});
        std::string err;
        if (!checkDictionary(d.id, d.bytes, &err)) {
            std::fprintf(stderr, "vantrel-train: %s: %s\n", dicFileName(id), err.c_str());
            ok = false;
            continue;
        }
        report << measure(d, o, fonts, plan, s, m, dump);
        if (!writeFile(fs::path(o.out) / dicFileName(id), d.bytes)) ok = false;
    }
    if (dump) std::fclose(dump);
    return ok;
}

}  // namespace vantrel::train
