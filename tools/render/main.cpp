// vantrel-render: renders text lines and business cards into grey pages with ground truth.
#include "cli/args.h"
#include "cli/input_file.h"
#include "render/card.h"
#include "render/page.h"
#include "render/truth_io.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace vantrel::render;

namespace {

// Usage text handed to Args, covering the four modes and the page options that the loop below
// recognises.
const char* const kUsage =
    "usage: vantrel-render --sample-card OUT.png\n"
    "       vantrel-render --card jp|jp-vertical|latin [--seed N] [--font ID] [--size WxH] --out OUT.png\n"
    "       vantrel-render --line TEXT --font ID|FILE [--height PX] [--vertical] [--padding PX] --out OUT.png\n"
    "       vantrel-render --list-fonts\n"
    "options for pages: --truth OUT.json --margin PX --surround GREY --turn 0|90|180|270 --rotate DEG\n"
    "  --keystone F --keystone-side F --contrast F --gamma F --invert --blur SIGMA --noise SIGMA\n"
    "  --salt F --jpeg QUALITY --noise-seed N --photo SEED (random photo-like degradation)\n"
    "  --hairlines F[:KEEP] (strokes thinner than F of the stem width keep KEEP of their ink, 0.5 by default)\n"
    "The image is PNG, or JPEG when OUT ends in .jpg. A font FILE is a path with a '/'.\n"
    "  --help  this text\n";

// Succeeds only when the whole string is a number: "" and "1.5x" fail, while "1.5" and " 1.5" pass
// because strtod skips leading space.
bool toDouble(const std::string& s, double* v)
{
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

bool toInt(const std::string& s, long long* v)
{
    char* end = nullptr;
    *v = std::strtoll(s.c_str(), &end, 10);
    return !s.empty() && end && *end == '\0';
}

// Short use names for the third column of --list-fonts; a value outside the enum gets an empty
// string.
const char* useName(FontUse use)
{
    switch (use) {
    case FontUse::Training:
        return "training";
    case FontUse::HeldOut:
        return "held-out";
    case FontUse::FurtherTraining:
        return "further";
    case FontUse::Unseen:
        return "unseen";
    case FontUse::Wider:
        return "wider";
    case FontUse::Monospaced:
        return "mono";
    case FontUse::MonospacedHeldOut:
        return "mono-held";
    }
    return "";
}

// Prints one row per registry entry (id, script, use, path under the default root), marking
// entries whose file is not a regular file there; it returns 0 even when fonts are missing.
int listFonts()
{
    for (const FontInfo& f : fontRegistry()) {
        std::error_code ec;
        // The error_code overload makes an unreadable path count as missing instead of throwing.
        const bool present = std::filesystem::is_regular_file(fontPath(f), ec);
        std::printf("%-24s %-9s %-9s %s%s\n", f.id, f.script == Script::Japanese ? "japanese" : "latin", useName(f.use),
                    fontPath(f).c_str(), present ? "" : " (missing)");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    vantrel::cli::Args args("vantrel-render", kUsage, argc, argv);
    if (argc < 2) {
        return args.usage();
    }
    std::string mode, modeArg, out, truth, font, sizeArg;
    // Defaults: card seed 1, line height 32 px, padding 16 px on each side of a --line page.
    long long seed = 1, height = 32, padding = 16;
    bool vertical = false;
    Degradation d;
    bool photo = false;
    long long photoSeed = 0;
    HairlineThinning hairlines;
    // Options may come in any order. A repeated option overwrites the earlier value, so the last
    // mode option given picks the mode.
    while (args.next()) {
        if (args.operand()) {
            return args.refuse();
        }
        const std::string a = args.current();
        // value takes the option's argument. number and integer fail when that argument is absent
        // or does not parse in full.
        auto value = [&](std::string* v) { return args.takeValue(v); };
        auto number = [&](double* v) {
            std::string s;
            return value(&s) && toDouble(s, v);
        };
        auto integer = [&](long long* v) {
            std::string s;
            return value(&s) && toInt(s, v);
        };
        // Scratch for integer options that are stored narrowed to int.
        long long n = 0;
        bool ok = true;
        if (a == "--list-fonts") {
            // Returns at once, so options before or after --list-fonts are ignored.
            return listFonts();
        } else if (a == "--sample-card" || a == "--card" || a == "--line") {
            mode = a;
            // --sample-card's argument is the output path; --card and --line put theirs (style or
            // text) in modeArg.
            ok = value(a == "--sample-card" ? &out : &modeArg);
        } else if (a == "--out") {
            ok = value(&out);
        } else if (a == "--truth") {
            ok = value(&truth);
        } else if (a == "--font") {
            ok = value(&font);
        } else if (a == "--size") {
            ok = value(&sizeArg);
        } else if (a == "--seed") {
            ok = integer(&seed);
        } else if (a == "--height") {
            ok = integer(&height);
        } else if (a == "--padding") {
            ok = integer(&padding);
        } else if (a == "--vertical") {
            vertical = true;
        } else if (a == "--margin") {
            ok = integer(&n);
            d.margin = int(n);
        } else if (a == "--surround") {
            ok = integer(&n);
            d.surround = int(n);
        } else if (a == "--turn") {
            // Any multiple of 90 is accepted. 450 gives 5 quarter turns and -90 gives -1, which
            // degrade reduces modulo 4 to 1 and 3.
            ok = integer(&n) && n % 90 == 0;
            d.quarterTurns = int(n / 90);
        } else if (a == "--rotate") {
            ok = number(&d.rotation);
        } else if (a == "--keystone") {
            ok = number(&d.keystone);
        } else if (a == "--keystone-side") {
            ok = number(&d.keystoneSide);
        } else if (a == "--contrast") {
            ok = number(&d.contrast);
        } else if (a == "--gamma") {
            ok = number(&d.gamma);
        } else if (a == "--invert") {
            d.invert = true;
        } else if (a == "--blur") {
            ok = number(&d.blur);
        } else if (a == "--noise") {
            ok = number(&d.noise);
        } else if (a == "--salt") {
            ok = number(&d.saltPepper);
        } else if (a == "--jpeg") {
            ok = integer(&n);
            d.jpegQuality = int(n);
        } else if (a == "--noise-seed") {
            ok = integer(&n);
            d.seed = uint64_t(n);
        } else if (a == "--hairlines") {
            std::string v;
            ok = value(&v);
            const size_t colon = v.find(':');
            // "0.3" sets only the fraction and keeps keep at 0.5; "0.3:0.2" sets both. fraction
            // must be at least 0, keep within 0..1, and with no colon substr(0, npos) is the whole
            // string.
            ok = ok && toDouble(v.substr(0, colon), &hairlines.fraction) && hairlines.fraction >= 0.0 &&
                 (colon == std::string::npos || (toDouble(v.substr(colon + 1), &hairlines.keep) &&
                                                 hairlines.keep >= 0.0 && hairlines.keep <= 1.0));
        } else if (a == "--photo") {
            photo = integer(&photoSeed);
            ok = photo;
        } else {
            return args.refuse();
        }
        if (!ok) {
            return args.fail("bad value for " + a);
        }
    }
    if (args.stopped()) {
        return args.status();
    }
    // A mode and an output are both required; --sample-card supplies the output itself.
    if (mode.empty() || out.empty()) {
        return args.usage();
    }
    // The photo draw replaces seed, blur, noise, JPEG quality, contrast and gamma whatever was
    // given on the command line, adds to --rotate, and XORs with --invert. Margin, turn, keystone
    // and salt keep their command-line values.
    if (photo) {
        const Degradation p = photoDegradation(uint64_t(photoSeed));
        d.seed = p.seed;
        d.blur = p.blur;
        d.noise = p.noise;
        d.jpegQuality = p.jpegQuality;
        d.contrast = p.contrast;
        d.gamma = p.gamma;
        d.rotation += p.rotation;
        d.invert = d.invert != p.invert;
    }

    std::string error;
    // A font name containing '/' is a file path, as the usage text says.
    if (font.find('/') != std::string::npos) {
        // A font named by its file: it must be a registry font, and never a reserved one.
        if (!vantrel::cli::checkInputFile("vantrel-render", font)) {
            return vantrel::cli::kUsageStatus;
        }
        const FontInfo* known = findFontByPath(font, 0);
        if (!known) {
            // Called only for the message it leaves in error; its result is dropped and the run
            // ends with status 1.
            Font::openFile(font, 0, &error);
            std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
            return 1;
        }
        // From here on the font goes by its registry id, so FontSet opens it like any other.
        font = known->id;
    }
    FontSet fonts;
    Page page;
    std::vector<std::pair<std::string, std::string>> fields;
    bool ok = false;
    if (mode == "--sample-card") {
        Card card;
        // The sample card is rendered from its own page spec: the degradation, hairline, seed,
        // font and size options parsed above are not applied on this path.
        ok = sampleCard(fonts, &card, &error) && renderPage(card.pageSpec, fonts, &page, &error);
        fields = card.fields;
    } else if (mode == "--card") {
        CardStyle style;
        if (modeArg == "jp") {
            style = CardStyle::Japanese;
        } else if (modeArg == "jp-vertical") {
            style = CardStyle::JapaneseVertical;
        } else if (modeArg == "latin") {
            style = CardStyle::Latin;
        } else {
            return args.usage();
        }
        // Landscape 1600x960 by default, portrait 960x1600 for vertical cards; "--size 1200x700"
        // replaces both numbers.
        int w = style == CardStyle::JapaneseVertical ? 960 : 1600;
        int h = style == CardStyle::JapaneseVertical ? 1600 : 960;
        if (!sizeArg.empty() && std::sscanf(sizeArg.c_str(), "%dx%d", &w, &h) != 2) {
            return args.usage();
        }
        Card card;
        ok = makeCard(style, uint64_t(seed), w, h, font, fonts, &card, &error);
        if (ok) {
            // A noise seed still at 1, the default, keeps the card's own seed. Otherwise
            // --noise-seed, or the photo draw's seed, wins. Every other degradation field of the
            // card is replaced by the command line's.
            const uint64_t noiseSeed = d.seed == 1 ? card.pageSpec.degradation.seed : d.seed;
            card.pageSpec.degradation = d;
            card.pageSpec.degradation.seed = noiseSeed;
            for (LineSpec& line : card.pageSpec.lines) {
                line.hairlines = hairlines;
            }
            ok = renderPage(card.pageSpec, fonts, &page, &error);
            fields = card.fields;
        }
    } else {
        // Line mode draws modeArg in the given font on a grey-235 ground, with the page sized to
        // the line plus padding.
        if (font.empty()) {
            return args.usage();
        }
        LineSpec line;
        line.text = modeArg;
        line.font = font;
        line.pixelSize = int(height);
        line.direction = vertical ? Direction::Vertical : Direction::Horizontal;
        line.hairlines = hairlines;
        ok = renderLinePage(line, int(padding), 235, d, fonts, &page, &error);
    }
    if (!ok) {
        std::fprintf(stderr, "vantrel-render: %s\n", error.c_str());
        return 1;
    }
    if (!writeImage(out, page.image)) {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", vantrel::cli::shownName(out).c_str());
        return 1;
    }
    // Truth is written only on request and after the image, so a failure here still leaves the
    // image written.
    if (!truth.empty() && !writeText(truth, truthJson(page, fields))) {
        std::fprintf(stderr, "vantrel-render: cannot write %s\n", vantrel::cli::shownName(truth).c_str());
        return 1;
    }
    // On success the output path is printed to stdout.
    std::printf("%s\n", out.c_str());
    return 0;
}
