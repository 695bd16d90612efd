#include "render/font_registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vantrel::render {

namespace {

constexpr Script J = Script::Japanese;
constexpr Script L = Script::Latin;
constexpr FontUse T = FontUse::Training;
constexpr FontUse H = FontUse::HeldOut;
constexpr FontUse F = FontUse::FurtherTraining;
constexpr FontUse U = FontUse::Unseen;
constexpr FontUse W = FontUse::Wider;
constexpr FontUse M = FontUse::Monospaced;
constexpr FontUse MH = FontUse::MonospacedHeldOut;

const std::vector<FontInfo> kFonts = {
    // Japanese, training
    {"ipag", "IPAGothic", "opentype/ipafont-gothic/ipag.ttf", 0, J, T, false, false},
    {"ipagp", "IPAPGothic", "opentype/ipafont-gothic/ipagp.ttf", 0, J, T, false, false},
    {"ipam", "IPAMincho", "opentype/ipafont-mincho/ipam.ttf", 0, J, T, false, false},
    {"ipamp", "IPAPMincho", "opentype/ipafont-mincho/ipamp.ttf", 0, J, T, false, false},
    {"ipaexg", "IPAexGothic", "opentype/ipaexfont-gothic/ipaexg.ttf", 0, J, T, false, false},
    {"ipaexm", "IPAexMincho", "opentype/ipaexfont-mincho/ipaexm.ttf", 0, J, T, false, false},
    {"noto-sans-cjk", "Noto Sans CJK JP", "opentype/noto/NotoSansCJK-Regular.ttc", 0, J, T, false, false},
    {"noto-sans-cjk-bold", "Noto Sans CJK JP", "opentype/noto/NotoSansCJK-Bold.ttc", 0, J, T, true, false},
    {"noto-serif-cjk", "Noto Serif CJK JP", "opentype/noto/NotoSerifCJK-Regular.ttc", 0, J, T, false, false},
    {"noto-serif-cjk-bold", "Noto Serif CJK JP", "opentype/noto/NotoSerifCJK-Bold.ttc", 0, J, T, true, false},
    {"vlgothic", "VL Gothic", "truetype/vlgothic/VL-Gothic-Regular.ttf", 0, J, T, false, false},
    {"vlpgothic", "VL PGothic", "truetype/vlgothic/VL-PGothic-Regular.ttf", 0, J, T, false, false},
    {"takao-gothic", "TakaoGothic", "truetype/takao-gothic/TakaoGothic.ttf", 0, J, T, false, false},
    {"takao-pgothic", "TakaoPGothic", "truetype/takao-gothic/TakaoPGothic.ttf", 0, J, T, false, false},
    {"takao-mincho", "TakaoMincho", "truetype/takao-mincho/TakaoMincho.ttf", 0, J, T, false, false},
    {"takao-pmincho", "TakaoPMincho", "truetype/takao-mincho/TakaoPMincho.ttf", 0, J, T, false, false},
    {"hanazono", "HanaMinA", "truetype/hanazono/HanaMinA.ttf", 0, J, T, false, false},
    {"droid-fallback", "Droid Sans Fallback", "truetype/droid/DroidSansFallbackFull.ttf", 0, J, T, false, false},
    {"migmix-1p", "MigMix 1P", "truetype/migmix/migmix-1p-regular.ttf", 0, J, T, false, false},
    {"migmix-1p-bold", "MigMix 1P", "truetype/migmix/migmix-1p-bold.ttf", 0, J, T, true, false},
    {"migmix-2p", "MigMix 2P", "truetype/migmix/migmix-2p-regular.ttf", 0, J, T, false, false},
    {"migmix-2p-bold", "MigMix 2P", "truetype/migmix/migmix-2p-bold.ttf", 0, J, T, true, false},
    // Japanese, held out
    {"motoya-cedar", "MotoyaLCedar", "truetype/motoya-l-cedar/MTLc3m.ttf", 0, J, H, false, false},
    {"mplus1", "M PLUS 1", "opentype/mplus/Mplus1-Regular.otf", 0, J, H, false, false},
    {"mplus1-bold", "M PLUS 1", "opentype/mplus/Mplus1-Bold.otf", 0, J, H, true, false},
    {"mplus2", "M PLUS 2", "opentype/mplus/Mplus2-Regular.otf", 0, J, H, false, false},
    // Latin, training
    {"dejavu-sans", "DejaVu Sans", "truetype/dejavu/DejaVuSans.ttf", 0, L, T, false, false},
    {"dejavu-sans-bold", "DejaVu Sans", "truetype/dejavu/DejaVuSans-Bold.ttf", 0, L, T, true, false},
    {"dejavu-sans-italic", "DejaVu Sans", "truetype/dejavu/DejaVuSans-Oblique.ttf", 0, L, T, false, true},
    {"dejavu-serif", "DejaVu Serif", "truetype/dejavu/DejaVuSerif.ttf", 0, L, T, false, false},
    {"dejavu-serif-bold", "DejaVu Serif", "truetype/dejavu/DejaVuSerif-Bold.ttf", 0, L, T, true, false},
    {"dejavu-serif-italic", "DejaVu Serif", "truetype/dejavu/DejaVuSerif-Italic.ttf", 0, L, T, false, true},
    {"liberation-sans", "Liberation Sans", "truetype/liberation2/LiberationSans-Regular.ttf", 0, L, T, false, false},
    {"liberation-sans-bold", "Liberation Sans", "truetype/liberation2/LiberationSans-Bold.ttf", 0, L, T, true, false},
    {"liberation-sans-italic", "Liberation Sans", "truetype/liberation2/LiberationSans-Italic.ttf", 0, L, T, false,
     true},
    {"liberation-serif", "Liberation Serif", "truetype/liberation2/LiberationSerif-Regular.ttf", 0, L, T, false, false},
    {"liberation-serif-bold", "Liberation Serif", "truetype/liberation2/LiberationSerif-Bold.ttf", 0, L, T, true,
     false},
    {"liberation-serif-italic", "Liberation Serif", "truetype/liberation2/LiberationSerif-Italic.ttf", 0, L, T, false,
     true},
    {"freesans", "FreeSans", "truetype/freefont/FreeSans.ttf", 0, L, T, false, false},
    {"freesans-bold", "FreeSans", "truetype/freefont/FreeSansBold.ttf", 0, L, T, true, false},
    {"freesans-italic", "FreeSans", "truetype/freefont/FreeSansOblique.ttf", 0, L, T, false, true},
    {"freeserif", "FreeSerif", "truetype/freefont/FreeSerif.ttf", 0, L, T, false, false},
    {"freeserif-bold", "FreeSerif", "truetype/freefont/FreeSerifBold.ttf", 0, L, T, true, false},
    {"freeserif-italic", "FreeSerif", "truetype/freefont/FreeSerifItalic.ttf", 0, L, T, false, true},
    {"noto-sans", "Noto Sans", "truetype/noto/NotoSans-Regular.ttf", 0, L, T, false, false},
    {"noto-sans-bold", "Noto Sans", "truetype/noto/NotoSans-Bold.ttf", 0, L, T, true, false},
    {"noto-sans-italic", "Noto Sans", "truetype/noto/NotoSans-Italic.ttf", 0, L, T, false, true},
    {"noto-serif", "Noto Serif", "truetype/noto/NotoSerif-Regular.ttf", 0, L, T, false, false},
    {"noto-serif-bold", "Noto Serif", "truetype/noto/NotoSerif-Bold.ttf", 0, L, T, true, false},
    {"noto-serif-italic", "Noto Serif", "truetype/noto/NotoSerif-Italic.ttf", 0, L, T, false, true},
    {"c059", "C059", "opentype/urw-base35/C059-Roman.otf", 0, L, T, false, false},
    {"c059-bold", "C059", "opentype/urw-base35/C059-Bold.otf", 0, L, T, true, false},
    {"c059-italic", "C059", "opentype/urw-base35/C059-Italic.otf", 0, L, T, false, true},
    {"p052", "P052", "opentype/urw-base35/P052-Roman.otf", 0, L, T, false, false},
    {"p052-bold", "P052", "opentype/urw-base35/P052-Bold.otf", 0, L, T, true, false},
    {"p052-italic", "P052", "opentype/urw-base35/P052-Italic.otf", 0, L, T, false, true},
    {"urw-bookman", "URW Bookman", "opentype/urw-base35/URWBookman-Light.otf", 0, L, T, false, false},
    {"urw-bookman-bold", "URW Bookman", "opentype/urw-base35/URWBookman-Demi.otf", 0, L, T, true, false},
    {"urw-bookman-italic", "URW Bookman", "opentype/urw-base35/URWBookman-LightItalic.otf", 0, L, T, false, true},
    // Latin, further faces of the training families
    {"dejavu-sans-condensed", "DejaVu Sans", "truetype/dejavu/DejaVuSansCondensed.ttf", 0, L, F, false, false},
    {"dejavu-sans-condensed-bold", "DejaVu Sans", "truetype/dejavu/DejaVuSansCondensed-Bold.ttf", 0, L, F, true, false},
    {"dejavu-sans-condensed-italic", "DejaVu Sans", "truetype/dejavu/DejaVuSansCondensed-Oblique.ttf", 0, L, F, false,
     true},
    {"dejavu-sans-extralight", "DejaVu Sans", "truetype/dejavu/DejaVuSans-ExtraLight.ttf", 0, L, F, false, false},
    {"dejavu-sans-bold-italic", "DejaVu Sans", "truetype/dejavu/DejaVuSans-BoldOblique.ttf", 0, L, F, true, true},
    {"dejavu-serif-condensed", "DejaVu Serif", "truetype/dejavu/DejaVuSerifCondensed.ttf", 0, L, F, false, false},
    {"dejavu-serif-condensed-bold", "DejaVu Serif", "truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", 0, L, F, true,
     false},
    {"dejavu-serif-condensed-italic", "DejaVu Serif", "truetype/dejavu/DejaVuSerifCondensed-Italic.ttf", 0, L, F, false,
     true},
    {"dejavu-serif-bold-italic", "DejaVu Serif", "truetype/dejavu/DejaVuSerif-BoldItalic.ttf", 0, L, F, true, true},
    {"liberation-sans-narrow", "Liberation Sans Narrow", "truetype/liberation/LiberationSansNarrow-Regular.ttf", 0, L,
     F, false, false},
    {"liberation-sans-narrow-bold", "Liberation Sans Narrow", "truetype/liberation/LiberationSansNarrow-Bold.ttf", 0, L,
     F, true, false},
    {"liberation-sans-narrow-italic", "Liberation Sans Narrow", "truetype/liberation/LiberationSansNarrow-Italic.ttf",
     0, L, F, false, true},
    {"liberation-sans-bold-italic", "Liberation Sans", "truetype/liberation2/LiberationSans-BoldItalic.ttf", 0, L, F,
     true, true},
    {"liberation-serif-bold-italic", "Liberation Serif", "truetype/liberation2/LiberationSerif-BoldItalic.ttf", 0, L, F,
     true, true},
    {"freesans-bold-italic", "FreeSans", "truetype/freefont/FreeSansBoldOblique.ttf", 0, L, F, true, true},
    {"freeserif-bold-italic", "FreeSerif", "truetype/freefont/FreeSerifBoldItalic.ttf", 0, L, F, true, true},
    {"noto-sans-bold-italic", "Noto Sans", "truetype/noto/NotoSans-BoldItalic.ttf", 0, L, F, true, true},
    {"noto-serif-bold-italic", "Noto Serif", "truetype/noto/NotoSerif-BoldItalic.ttf", 0, L, F, true, true},
    {"c059-bold-italic", "C059", "opentype/urw-base35/C059-BdIta.otf", 0, L, F, true, true},
    {"p052-bold-italic", "P052", "opentype/urw-base35/P052-BoldItalic.otf", 0, L, F, true, true},
    {"urw-bookman-bold-italic", "URW Bookman", "opentype/urw-base35/URWBookman-DemiItalic.otf", 0, L, F, true, true},
    // Latin, held out
    {"urw-gothic", "URW Gothic", "opentype/urw-base35/URWGothic-Book.otf", 0, L, H, false, false},
    {"urw-gothic-bold", "URW Gothic", "opentype/urw-base35/URWGothic-Demi.otf", 0, L, H, true, false},
    {"urw-gothic-italic", "URW Gothic", "opentype/urw-base35/URWGothic-BookOblique.otf", 0, L, H, false, true},
    {"caladea", "Caladea", "truetype/crosextra/Caladea-Regular.ttf", 0, L, H, false, false},
    {"caladea-bold", "Caladea", "truetype/crosextra/Caladea-Bold.ttf", 0, L, H, true, false},
    {"caladea-italic", "Caladea", "truetype/crosextra/Caladea-Italic.ttf", 0, L, H, false, true},
    // Unseen faces of the second held-out card set: weights and families nothing else reads
    {"mplus1-light", "M PLUS 1", "opentype/mplus/Mplus1-Light.otf", 0, J, U, false, false},
    {"mplus2-medium", "M PLUS 2", "opentype/mplus/Mplus2-Medium.otf", 0, J, U, false, false},
    {"mplus2-black", "M PLUS 2", "opentype/mplus/Mplus2-Black.otf", 0, J, U, true, false},
    {"migu-1c", "Migu 1C", "truetype/migmix/migu-1c-regular.ttf", 0, J, U, false, false},
    {"noto-serif-display", "Noto Serif Display", "truetype/noto/NotoSerifDisplay-Regular.ttf", 0, L, U, false, false},
    {"noto-sans-display-bold", "Noto Sans Display", "truetype/noto/NotoSansDisplay-Bold.ttf", 0, L, U, true, false},
    {"mplus-code-latin", "M PLUS Code Latin 60", "opentype/mplus/MplusCodeLatin60-Regular.otf", 0, L, U, false, false},
    {"liberation-mono", "Liberation Mono", "truetype/liberation2/LiberationMono-Regular.ttf", 0, L, U, false, false},
    // New families, after the others so that every earlier entry keeps its place
    {"texgyre-pagella", "TeX Gyre Pagella", "../texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf", 0, L,
     F, false, false},
    {"texgyre-pagella-bold", "TeX Gyre Pagella", "../texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf", 0,
     L, F, true, false},
    {"texgyre-pagella-italic", "TeX Gyre Pagella", "../texmf/fonts/opentype/public/tex-gyre/texgyrepagella-italic.otf",
     0, L, F, false, true},
    {"texgyre-bonum", "TeX Gyre Bonum", "../texmf/fonts/opentype/public/tex-gyre/texgyrebonum-regular.otf", 0, L, F,
     false, false},
    {"texgyre-bonum-bold", "TeX Gyre Bonum", "../texmf/fonts/opentype/public/tex-gyre/texgyrebonum-bold.otf", 0, L, F,
     true, false},
    {"texgyre-bonum-italic", "TeX Gyre Bonum", "../texmf/fonts/opentype/public/tex-gyre/texgyrebonum-italic.otf", 0, L,
     F, false, true},
    {"eb-garamond", "EB Garamond", "opentype/ebgaramond/EBGaramond12-Regular.otf", 0, L, F, false, false},
    {"eb-garamond-bold", "EB Garamond", "opentype/ebgaramond/EBGaramond12-Bold.otf", 0, L, F, true, false},
    {"eb-garamond-italic", "EB Garamond", "opentype/ebgaramond/EBGaramond12-Italic.otf", 0, L, F, false, true},
    // Wider type: further families, trained only on request (they cost the road cards fields)
    {"ipamj-mincho", "IPAmjMincho", "truetype/ipamj/ipamjm.ttf", 0, J, W, false, false},
    {"inter", "Inter", "opentype/inter/Inter-Regular.otf", 0, L, W, false, false},
    {"inter-bold", "Inter", "opentype/inter/Inter-Bold.otf", 0, L, W, true, false},
    {"inter-italic", "Inter", "opentype/inter/Inter-Italic.otf", 0, L, W, false, true},
    {"go", "Go", "fonts-go/Go-Regular.ttf", 0, L, W, false, false},
    {"go-bold", "Go", "fonts-go/Go-Bold.ttf", 0, L, W, true, false},
    {"go-italic", "Go", "fonts-go/Go-Italic.ttf", 0, L, W, false, true},
    {"libertine", "Linux Libertine O", "opentype/linux-libertine/LinLibertine_R.otf", 0, L, W, false, false},
    {"libertine-bold", "Linux Libertine O", "opentype/linux-libertine/LinLibertine_RB.otf", 0, L, W, true, false},
    {"libertine-italic", "Linux Libertine O", "opentype/linux-libertine/LinLibertine_RI.otf", 0, L, W, false, true},
    {"biolinum", "Linux Biolinum O", "opentype/linux-libertine/LinBiolinum_R.otf", 0, L, W, false, false},
    {"biolinum-bold", "Linux Biolinum O", "opentype/linux-libertine/LinBiolinum_RB.otf", 0, L, W, true, false},
    {"biolinum-italic", "Linux Biolinum O", "opentype/linux-libertine/LinBiolinum_RI.otf", 0, L, W, false, true},
    {"oxygen-sans", "Oxygen-Sans", "truetype/oxygen/Oxygen-Sans.ttf", 0, L, W, false, false},
    {"oxygen-sans-bold", "Oxygen-Sans", "truetype/oxygen/Oxygen-Sans-Bold.ttf", 0, L, W, true, false},
    {"pt-sans", "PT Sans", "truetype/paratype/PTS55F.ttf", 0, L, W, false, false},
    {"pt-sans-bold", "PT Sans", "truetype/paratype/PTS75F.ttf", 0, L, W, true, false},
    {"pt-sans-italic", "PT Sans", "truetype/paratype/PTS56F.ttf", 0, L, W, false, true},
    {"pt-serif", "PT Serif", "truetype/paratype/PTF55F.ttf", 0, L, W, false, false},
    {"pt-serif-bold", "PT Serif", "truetype/paratype/PTF75F.ttf", 0, L, W, true, false},
    {"pt-serif-italic", "PT Serif", "truetype/paratype/PTF56F.ttf", 0, L, W, false, true},
    {"pt-mono", "PT Mono", "truetype/paratype/PTM55F.ttf", 0, L, M, false, false},
    {"texgyre-cursor", "TeX Gyre Cursor", "../texmf/fonts/opentype/public/tex-gyre/texgyrecursor-regular.otf", 0, L, M,
     false, false},
    {"texgyre-cursor-bold", "TeX Gyre Cursor", "../texmf/fonts/opentype/public/tex-gyre/texgyrecursor-bold.otf", 0, L,
     M, true, false},
    {"texgyre-cursor-italic", "TeX Gyre Cursor", "../texmf/fonts/opentype/public/tex-gyre/texgyrecursor-italic.otf", 0,
     L, M, false, true},
    // More wider faces (none of them trains by default)
    {"cantarell", "Cantarell", "opentype/cantarell/Cantarell-Regular.otf", 0, L, W, false, false},
    {"cantarell-bold", "Cantarell", "opentype/cantarell/Cantarell-Bold.otf", 0, L, W, true, false},
    {"gentium-plus", "Gentium Plus", "truetype/gentiumplus/GentiumPlus-Regular.ttf", 0, L, W, false, false},
    {"gentium-plus-bold", "Gentium Plus", "truetype/gentiumplus/GentiumPlus-Bold.ttf", 0, L, W, true, false},
    {"gentium-plus-italic", "Gentium Plus", "truetype/gentiumplus/GentiumPlus-Italic.ttf", 0, L, W, false, true},
    {"b612", "B612", "opentype/b612/B612-Regular.otf", 0, L, W, false, false},
    {"b612-bold", "B612", "opentype/b612/B612-Bold.otf", 0, L, W, true, false},
    {"b612-italic", "B612", "opentype/b612/B612-Italic.otf", 0, L, W, false, true},
    {"texgyre-schola", "TeX Gyre Schola", "../texmf/fonts/opentype/public/tex-gyre/texgyreschola-regular.otf", 0, L, W,
     false, false},
    {"texgyre-schola-bold", "TeX Gyre Schola", "../texmf/fonts/opentype/public/tex-gyre/texgyreschola-bold.otf", 0, L,
     W, true, false},
    {"texgyre-schola-italic", "TeX Gyre Schola", "../texmf/fonts/opentype/public/tex-gyre/texgyreschola-italic.otf", 0,
     L, W, false, true},
    // Monospaced faces (PT Mono and TeX Gyre Cursor above among them), for the Latin dictionary
    // alone on request (so far they cost the road cards fields); Oxygen Mono only measures them.
    {"dejavu-sans-mono", "DejaVu Sans Mono", "truetype/dejavu/DejaVuSansMono.ttf", 0, L, M, false, false},
    {"dejavu-sans-mono-bold", "DejaVu Sans Mono", "truetype/dejavu/DejaVuSansMono-Bold.ttf", 0, L, M, true, false},
    {"dejavu-sans-mono-italic", "DejaVu Sans Mono", "truetype/dejavu/DejaVuSansMono-Oblique.ttf", 0, L, M, false, true},
    {"freemono", "FreeMono", "truetype/freefont/FreeMono.ttf", 0, L, M, false, false},
    {"freemono-bold", "FreeMono", "truetype/freefont/FreeMonoBold.ttf", 0, L, M, true, false},
    {"freemono-italic", "FreeMono", "truetype/freefont/FreeMonoOblique.ttf", 0, L, M, false, true},
    {"go-mono", "Go Mono", "fonts-go/Go-Mono.ttf", 0, L, M, false, false},
    {"go-mono-bold", "Go Mono", "fonts-go/Go-Mono-Bold.ttf", 0, L, M, true, false},
    {"go-mono-italic", "Go Mono", "fonts-go/Go-Mono-Italic.ttf", 0, L, M, false, true},
    {"pt-mono-bold", "PT Mono", "truetype/paratype/PTM75F.ttf", 0, L, M, true, false},
    {"b612-mono", "B612 Mono", "opentype/b612/B612Mono-Regular.otf", 0, L, M, false, false},
    {"b612-mono-bold", "B612 Mono", "opentype/b612/B612Mono-Bold.otf", 0, L, M, true, false},
    {"b612-mono-italic", "B612 Mono", "opentype/b612/B612Mono-Italic.otf", 0, L, M, false, true},
    {"libertine-mono", "Linux Libertine Mono O", "opentype/linux-libertine/LinLibertine_M.otf", 0, L, M, false, false},
    {"noto-sans-mono-light", "Noto Sans Mono", "truetype/noto/NotoSansMono-Light.ttf", 0, L, M, false, false},
    {"noto-sans-mono-medium", "Noto Sans Mono", "truetype/noto/NotoSansMono-Medium.ttf", 0, L, M, false, false},
    {"noto-sans-mono-semibold", "Noto Sans Mono", "truetype/noto/NotoSansMono-SemiBold.ttf", 0, L, M, true, false},
    {"noto-sans-mono-extrabold", "Noto Sans Mono", "truetype/noto/NotoSansMono-ExtraBold.ttf", 0, L, M, true, false},
    {"oxygen-mono", "Oxygen Mono", "truetype/oxygen/OxygenMono-Regular.ttf", 0, L, MH, false, false},
};

// Reserved families, lower case with spaces, dashes and underscores removed.
constexpr std::string_view kReserved[] = {
    "bizud",  "sawarabi", "umeplus",      "nimbussans",    "nimbusroman",     "opensans",
    "roboto", "carlito",  "texgyreheros", "texgyretermes", "texgyreadventor",
};
// Short names that count only at the start of a name ("Lato", "Lato-Bold.ttf", "Ume Gothic",
// "ume-tgo4.ttf").
constexpr std::string_view kReservedPrefix[] = {"lato", "ume"};

std::string squeeze(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') {
            continue;
        }
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

const char* defaultFontRoot()
{
    return "/usr/share/fonts";
}

const std::vector<FontInfo>& fontRegistry()
{
    return kFonts;
}

std::string fontPath(const FontInfo& font, const std::string& root)
{
    return root + "/" + font.path;
}

std::vector<FontInfo> availableFonts(Script script, FontUse use, const std::string& root)
{
    std::vector<FontInfo> out;
    for (const FontInfo& f : kFonts) {
        std::error_code ec;
        if (f.script == script && f.use == use && std::filesystem::is_regular_file(fontPath(f, root), ec)) {
            out.push_back(f);
        }
    }
    return out;
}

const FontInfo* findFont(std::string_view id)
{
    for (const FontInfo& f : kFonts) {
        if (id == f.id) {
            return &f;
        }
    }
    return nullptr;
}

const FontInfo* findFontByPath(const std::string& path, int faceIndex, const std::string& root)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) {
        return nullptr;
    }
    for (const FontInfo& f : kFonts) {
        std::error_code fec;
        if (f.faceIndex == faceIndex && std::filesystem::canonical(fontPath(f, root), fec) == real && !fec) {
            return &f;
        }
    }
    return nullptr;
}

bool isReservedFontName(std::string_view name)
{
    // Judge the last path component only.
    std::size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) {
        name = name.substr(slash + 1);
    }
    const std::string s = squeeze(name);
    for (std::string_view r : kReserved) {
        if (s.find(r) != std::string::npos) {
            return true;
        }
    }
    for (std::string_view r : kReservedPrefix) {
        if (s.rfind(r, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace vantrel::render
