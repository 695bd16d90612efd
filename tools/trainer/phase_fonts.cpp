// Fonts: the faces that train the dictionaries and those held out to measure them. The faces
// themselves, their packages and their use are listed in tools/render/font_registry.cpp.
#include "trainer.h"

namespace vantrel::train {

FontLists trainingFonts(const Options& o)
{
    using render::FontUse;
    using render::Script;
    // italic: -1 every face, 0 upright, 1 italic; --quick keeps two faces of a list.
    auto fontsOf = [&](Script s, FontUse u, int italic) {
        std::vector<render::FontInfo> out;
        for (const auto& f : render::availableFonts(s, u, o.fontRoot))
            if (italic < 0 || f.italic == (italic == 1)) out.push_back(f);
        if (o.quick && out.size() > 2) out.resize(2);
        return out;
    };
    FontLists f;
    f.jpTrain = fontsOf(Script::Japanese, FontUse::Training, -1);
    f.jpHeld = fontsOf(Script::Japanese, FontUse::HeldOut, -1);
    f.laTrain = fontsOf(Script::Latin, FontUse::Training, 0);
    f.laTrainIt = fontsOf(Script::Latin, FontUse::Training, 1);
    f.laHeld = fontsOf(Script::Latin, FontUse::HeldOut, 0);
    f.laHeldIt = fontsOf(Script::Latin, FontUse::HeldOut, 1);
    f.laWider = fontsOf(Script::Latin, FontUse::Wider, 0);
    f.laWiderIt = fontsOf(Script::Latin, FontUse::Wider, 1);
    if (o.repsLatinMono > 0) f.laMono = fontsOf(Script::Latin, FontUse::Monospaced, 0);
    f.laMonoHeld = fontsOf(Script::Latin, FontUse::MonospacedHeldOut, 0);
    if (o.latinFurther) {
        f.laFurther = fontsOf(Script::Latin, FontUse::FurtherTraining, 0);
        f.laFurtherIt = fontsOf(Script::Latin, FontUse::FurtherTraining, 1);
    }
    return f;
}

std::vector<std::string> fontIds(const std::vector<render::FontInfo>& fonts)
{
    std::vector<std::string> ids;
    for (const auto& f : fonts)
        ids.push_back(f.id);
    return ids;
}

}  // namespace vantrel::train
