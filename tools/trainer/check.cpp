#include "check.h"

#include <cstdio>
#include <map>

#include "recognition/pvs_dic.h"

namespace vantrel::train {

bool checkDictionary(DicId id, const std::vector<uint8_t>& bytes, std::string* error) {
  PVS_DIC_INFO info{};
  PVS_TEMPLATE_LAYOUT layout{};
  if (pvs_dic_validate(bytes.data(), bytes.size()) != 0 || pvs_dicread(bytes.data(), &info, &layout) != 0) {
    *error = "the validator or the loader refuses the image";
    return false;
  }
  for (const PresetMasks& p : presetsReading(id)) {
    for (uint32_t mask : {p.normal, p.italic, p.vertical}) {
      std::map<uint16_t, int> seen;
      for (int g = 0; g < 32; ++g) {
        if (!(mask & (1u << g))) continue;
        for (int t = 0; t < info.header.count[g]; ++t) {
          const uint8_t* tp = bytes.data() + info.start[4 + g] + static_cast<uint32_t>(t) * layout.off[PVS_TL_SIZE];
          if (!(pvs_be16(tp) & p.lang)) continue;
          const uint16_t code = pvs_be16(tp + layout.off[PVS_TL_CODE]);
          if (++seen[code] > 1) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "code %04X twice under the %s preset, class mask %08X", code, p.name, mask);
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
