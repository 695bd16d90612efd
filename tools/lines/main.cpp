// Detects the text strings of an image file and recognises each one, printing its
// corners in the image's pixels and its first candidates in UTF-8.
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "mo_api.h"
#include "page_image.h"
#include "cli/args.h"
#include "cli/input_file.h"
#include "dictionary/mo_nj.h"
#include "recognition/pvs_dic.h"

namespace {

constexpr int kScale = 5;

const char* const kUsageHead =
    "usage: vantrel-lines [--lang jp|en] [--] IMAGE\n"
    "Detects the text strings of IMAGE (PNG, JPEG, BMP, TIFF, WebP or PNM; each side 64 to 1920\n"
    "pixels), recognises each one and prints its four corners in the image's pixels, a tab and\n"
    "its text in UTF-8.\n"
    "  --lang jp|en  recognition language (default jp)\n"
    "  --help        this text\n"
    "  --            ends the options (for a file name that starts with '-')\n";

int validateRecognition(const uint8_t* image, size_t length)
{
    return pvs_dic_validate(image, length);
}
int validateWord(const uint8_t* image, size_t length)
{
    return length > UINT32_MAX ? -1 : mo_nj_validate(image, static_cast<uint32_t>(length));
}

// Shift-JIS (CP932) bytes to UTF-8; unconvertible bytes become '?'.
std::string toUtf8(const std::string& sjis)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return sjis;
    std::string out(sjis.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(sjis.data());
    size_t inLeft = sjis.size();
    char* o = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1)) break;
        if (outLeft == 0) break;
        *o++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Turns the grey page with the engine's rotation job (type 2 a clockwise quarter turn,
// 3 a half turn) and remembers the page size before it, so that corners found on the
// turned page can be carried back to the input image.
struct PageTurns {
    struct Turn {
        MO_INT32 type, width, height;
    };
    std::vector<Turn> done;

    bool turn(MO_HANDLE h, std::vector<uint8_t>* page, std::vector<uint8_t>* buffer, MO_INT32* W, MO_INT32* H,
              MO_INT32 type)
    {
        const Turn before{type, *W, *H};
        if (mo_rotate_init(h) != MO_OK) return false;
        for (int calls = 0; calls < 100000; ++calls) {
            MO_INT32 busy = 0;
            if (mo_get_rotate_status(h, &busy) != MO_OK) return false;
            if (!busy) {
                done.push_back(before);
                return true;
            }
            if (mo_rotate_input_image_sub(h, page->data(), W, H, type, buffer->data()) != MO_OK) return false;
        }
        return false;
    }

    // A point of the turned page in the input image's pixels.
    void toInput(MO_INT32* x, MO_INT32* y) const
    {
        for (auto t = done.rbegin(); t != done.rend(); ++t) {
            const MO_INT32 px = *x, py = *y;
            if (t->type == 2) {  // (x, y) came from (y, height - 1 - x)
                *x = py;
                *y = t->height - 1 - px;
            } else if (t->type == 3) {
                *x = t->width - 1 - px;
                *y = t->height - 1 - py;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const std::string usage = kUsageHead + vantrel::cli::resourceHelp();
    std::string lang = "jp", path;
    vantrel::cli::Args args("vantrel-lines", usage.c_str(), argc, argv);
    while (args.next()) {
        if (args.value("--lang", &lang)) {
            if (lang != "jp" && lang != "en") return args.fail("--lang takes jp or en");
        } else if (args.operand() && path.empty()) {
            path = args.current();
        } else {
            return args.refuse();
        }
    }
    if (args.stopped()) return args.status();
    if (path.empty()) return args.usage();
    cv::Mat grey;
    if (!vantrel::pageio::readGreyPage(path, "vantrel-lines", &grey)) return 2;
    std::vector<uint8_t> page(grey.datastart, grey.dataend), rotation(page.size());
    MO_INT32 W = grey.cols, H = grey.rows;

    // Every dictionary passes its validator before the engine sees it.
    const std::string dir = vantrel::cli::resourceDir();
    std::vector<uint8_t> je, latin, words, latinWords;
    auto load = [&](const char* name, vantrel::cli::Validator validate, std::vector<uint8_t>* image) {
        std::string error;
        if (vantrel::cli::readValidated(dir + name, validate, image, &error)) return true;
        std::fprintf(stderr, "vantrel-lines: %s (set %s to the folder of the dictionaries)\n", error.c_str(),
                     vantrel::cli::kResourceVariable);
        return false;
    };
    if (!load("/pvsdicbigje.dic", validateRecognition, &je) || !load("/nc.a", validateWord, &words)) return 1;
    if (lang == "en") {
        if (!load("/pvsdicbig_l.dic", validateRecognition, &latin)) return 1;
        if (vantrel::cli::inputFileProblem(dir + "/nc_l.a") == vantrel::cli::FileProblem::Missing)
            latinWords = words;
        else if (!load("/nc_l.a", validateWord, &latinWords))
            return 1;
    }

    vantrel::pageio::EngineHandle engine;
    MO_INT32 rc = engine.open(kScale);
    const MO_HANDLE h = engine.h;
    // Detection under the Japanese-English preset, as the drivers do.
    if (rc == MO_OK) rc = mo_set_language(h, MO_LANG_JAPANESE_LATIN_CARD, je.data(), words.data(), nullptr);
    if (rc == MO_OK)
        rc = mo_dtstr_init(h, MO_LAYOUT_LINES, MO_DIRECTION_DECIDE, MO_COLOUR_DECIDE, MO_SKEW_OFF, MO_DISTORTION_ON);
    if (rc != MO_OK) {
        std::fprintf(stderr, "vantrel-lines: engine set-up failed: %s\n", vantrel::pageio::statusName(rc));
        return 1;
    }
    MO_INT32 busy = 1;
    for (int calls = 0; calls < 1000 && rc == MO_OK; ++calls) {
        rc = mo_dtstr_get_status(h, &busy);
        if (rc != MO_OK || !busy) break;
        rc = mo_dtstr_multi_sub(h, page.data(), W, H, 0, 0, W, H);
    }
    // A page without analysable strings has nothing to print.
    if (rc == MO_UNANALYZABLE) {
        mo_close_handle(h);
        return 0;
    }
    if (rc != MO_OK || busy) {
        std::fprintf(stderr, "vantrel-lines: detection failed: %s\n",
                     rc != MO_OK ? vantrel::pageio::statusName(rc) : "did not finish");
        mo_close_handle(h);
        return 1;
    }
    MO_INT32 count = 0, direction = 16;
    if (mo_dtstr_get_num(h, &count) != MO_OK) count = 0;
    if (mo_dtstr_get_direction(h, &direction) != MO_OK) direction = 16;
    if (count > 50) count = 50;

    // Turns of the drivers: a vertical page a clockwise quarter turn; then by the character
    // direction (2 on such a page, whose upright writing reads after a counter-clockwise
    // quarter turn of each string) a half turn, and for the Japanese-English preset a further
    // quarter turn, which brings a vertical page back with its strings read as vertical lines.
    PageTurns turns;
    bool turned = true;
    const MO_INT32 charDirection = direction == MO_DIRECTION_VERTICAL ? MO_CHARDIR_QUARTER_CCW : MO_CHARDIR_UPRIGHT;
    if (count > 0 && direction == MO_DIRECTION_VERTICAL) turned = turns.turn(h, &page, &rotation, &W, &H, MO_ROTATE_CW);
    if (turned && count > 0) rc = mo_ocr_all_init(h, 0);
    const char* failed = rc != MO_OK ? "recognition set-up failed" : nullptr;
    if (turned && rc == MO_OK && (charDirection == MO_CHARDIR_UPSIDE_DOWN || charDirection == MO_CHARDIR_QUARTER_CCW))
        turned = turns.turn(h, &page, &rotation, &W, &H, MO_ROTATE_HALF);
    MO_INT32 stringDirection = MO_DIRECTION_HORIZONTAL;
    if (lang == "en") {
        if (rc == MO_OK) rc = mo_set_language(h, MO_LANG_ENGLISH, latin.data(), latinWords.data(), nullptr);
        if (!failed && rc != MO_OK) failed = "engine set-up failed";
    } else {
        if (turned && rc == MO_OK &&
            (charDirection == MO_CHARDIR_QUARTER_CCW || charDirection == MO_CHARDIR_QUARTER_CW))
            turned = turns.turn(h, &page, &rotation, &W, &H, MO_ROTATE_CW);
        if (mo_dtstr_get_direction(h, &stringDirection) != MO_OK) stringDirection = MO_DIRECTION_HORIZONTAL;
    }
    if (failed || !turned) {
        if (failed)
            std::fprintf(stderr, "vantrel-lines: %s: %s\n", failed, vantrel::pageio::statusName(rc));
        else
            std::fprintf(stderr, "vantrel-lines: turning the page failed\n");
        mo_close_handle(h);
        return 1;
    }
    for (MO_INT32 i = 0; i < count; ++i) {
        MO_INT32 p[8], c = 1;
        if (mo_dtstr_get_point(h, i, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]) != MO_OK) continue;
        if (mo_dtstr_get_color(h, i, &c) != MO_OK) c = 1;
        std::string sjis;
        if (mo_ocr_init(h, page.data(), W, H, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], i, stringDirection,
                        c == 2 ? 2 : 1) == MO_OK) {
            for (int calls = 0; calls < 100000; ++calls) {
                if (mo_ocr_get_status(h, &busy) != MO_OK || !busy) break;
                if (mo_ocr_sub(h) != MO_OK) break;
            }
            MO_INT32 n = 0;
            if (mo_ocr_get_num(h, &n, i) != MO_OK) n = 0;
            for (MO_INT32 k = 0; k < n; ++k) {
                MO_UINT8 code[2] = {0, 0};
                if (mo_ocr_get_char(h, code, i, k, 0) != MO_OK) continue;
                if (code[0] != 0) sjis.push_back(static_cast<char>(code[0]));
                if (code[1] != 0) sjis.push_back(static_cast<char>(code[1]));
            }
        }
        for (int k = 0; k < 4; ++k)
            turns.toInput(&p[2 * k], &p[2 * k + 1]);
        std::printf("%d %d %d %d %d %d %d %d\t%s\n", p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                    toUtf8(sjis).c_str());
    }
    mo_close_handle(h);
    return 0;
}
