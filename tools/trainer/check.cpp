#include "check.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <map>

#include "recognition/pvs_dic.h"

namespace vantrel::train {

bool checkDictionary(DicId id, const std::vector<uint8_t>& bytes, std::string* error)
{
    PVS_DIC_INFO info{};
    PVS_TEMPLATE_LAYOUT layout{};
    if (pvs_dic_validate(bytes.data(), bytes.size()) != 0 || pvs_dicread(bytes.data(), &info, &layout) != 0) {
        *error = "the validator or the loader refuses the image";
        return false;
    }
    for (const PresetMasks& p : presetsReading(id)) {
        // A string drawn larger reads the small-print groups in place of the normal ones.
        for (uint32_t mask : {p.normal, p.italic, p.vertical, pvs_dic_small_print_mask(&info.header, p.normal)}) {
            // Per code: templates outside and inside group 22. The turned ASCII marks of group 22 keep
            // the codes of their upright forms; every other code appears once.
            std::map<uint16_t, std::array<int, 2>> seen;
            for (int g = 0; g < 32; ++g) {
                if (!(mask & (1u << g))) continue;
                for (int t = 0; t < info.header.count[g]; ++t) {
                    const uint8_t* tp =
                        bytes.data() + info.start[4 + g] + static_cast<uint32_t>(t) * layout.off[PVS_TL_SIZE];
                    if (!(pvs_be16(tp) & p.lang)) continue;
                    const uint16_t code = pvs_be16(tp + layout.off[PVS_TL_CODE]);
                    std::array<int, 2>& n = seen[code];
                    ++n[g == 22];
                    const bool turned =
                        code < 0x80 && std::u32string_view(kTurnedAscii).find(code) != std::u32string_view::npos;
                    if (n[0] + n[1] > 1 && !(turned && n[0] == 1 && n[1] == 1)) {
                        char buf[128];
                        std::snprintf(buf, sizeof buf, "code %04X twice under the %s preset, class mask %08X", code,
                                      p.name, mask);
                        *error = buf;
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

}  // namespace vantrel::train
