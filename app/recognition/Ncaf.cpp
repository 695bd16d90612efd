#include "Ncaf.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dictionary/mo_nj.h"

const char *homePath = nullptr;
const char *bundlePath = nullptr;

Q_LOGGING_CATEGORY(lcNcafTrace, "vantrel.recognition.trace", QtInfoMsg)

namespace {

std::string vformatted(const char *format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (n <= 0) return {};
    std::string line(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, args);
    line.resize(static_cast<size_t>(n));
    return line;
}

std::string formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = vformatted(format, args);
    va_end(args);
    return line;
}

// A console line as an outcome's detail: one line, its call's bracket closed.
std::string detailOf(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    const size_t open = line.find('(');
    if (open != std::string::npos && line.find(')', open) == std::string::npos) line += ')';
    return line;
}

}  // namespace

void ncafTrace(const char *format, ...)
{
    if (!lcNcafTrace().isDebugEnabled()) return;
    va_list args;
    va_start(args, format);
    std::string line = vformatted(format, args);
    va_end(args);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    qCDebug(lcNcafTrace, "%s", line.c_str());
}

std::recursive_mutex &recognitionMutex()
{
    static std::recursive_mutex m;
    return m;
}

const char *statusName(int status, char (&scratch)[16])
{
    static const char *const status_code[] = {
        "MO_OK", "MO_NG", " ", "MO_ERROR_INVALID_PARAMETER", "MO_UNANALYZABLE", "MO_ERROR_INVALID_HANDLE"};
    if (status <= 0 && status >= -5) return status_code[-status];
    std::snprintf(scratch, sizeof scratch, "%d", status);
    return scratch;
}

int load_bmp_buff(const char * /*dir*/, unsigned char *buffer, unsigned char **slot)
{
    if (buffer == nullptr || slot == nullptr) return -1;
    // The address only: the buffer holds pixels, not text.
    ncafTrace("p_bmp_buff: %p\n", static_cast<void *>(buffer));
    ncafTrace("addr: %p\n", static_cast<void *>(slot));
    *slot = buffer;
    return 0;
}

int load_file2(const char *dir, const char *name, unsigned char **slot, long *length)
{
    const std::string path = std::string(dir ? dir : "") + (name ? name : "");
    ncafTrace("%s\n", path.c_str());
    if (slot == nullptr || *slot != nullptr) return -1;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        ncafTrace("Can not open file:%s\n", path.c_str());
        return -1;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }
    unsigned char *buf = static_cast<unsigned char *>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (buf == nullptr) {
        std::fclose(f);
        return -1;
    }
    const size_t got = size > 0 ? std::fread(buf, 1, static_cast<size_t>(size), f) : 0;
    std::fclose(f);
    if (got != static_cast<size_t>(size)) {
        std::free(buf);
        return -1;
    }
    *slot = buf;
    if (length != nullptr) *length = size;
    return 0;
}

namespace {

#ifdef __SSE2__
// Grey of 8 pixels from 24 bytes of blue-green-red at src (reads 28 bytes: 4 past them).
__m128i grey8(const unsigned char *src)
{
    const __m128i zero = _mm_setzero_si128();
    // (11, 59) and (30, 0) weight pairs, each pixel's fourth byte dropped by its zero weight
    const __m128i weights = _mm_setr_epi16(11, 59, 30, 0, 11, 59, 30, 0);
    auto four = [&](const unsigned char *p) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // dwords starting at pixels 0, 1, 2, 3
        const __m128i px = _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, _mm_srli_si128(a, 3)),
                                              _mm_unpacklo_epi32(_mm_srli_si128(a, 6), _mm_srli_si128(a, 9)));
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(px, zero), weights);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(px, zero), weights);
        // lo: 11b + 59g and 30r of pixels 0 and 1; hi: those of pixels 2 and 3. Each pair added
        // into its even dword, the even dwords gathered.
        const __m128i slo = _mm_add_epi32(lo, _mm_srli_epi64(lo, 32));
        const __m128i shi = _mm_add_epi32(hi, _mm_srli_epi64(hi, 32));
        return _mm_unpacklo_epi64(_mm_shuffle_epi32(slo, _MM_SHUFFLE(3, 3, 2, 0)),
                                  _mm_shuffle_epi32(shi, _MM_SHUFFLE(3, 3, 2, 0)));  // sums of at most 25,500
    };
    const __m128i sums = _mm_packs_epi32(four(src), four(src + 12));
    // s / 100 for s up to 25,500 is (s x 5,243) >> 19
    return _mm_srli_epi16(_mm_mulhi_epu16(sums, _mm_set1_epi16(5243)), 3);
}
#endif

}  // namespace

int dib24_to_grayimage(unsigned char *out, int width, int height, const unsigned char *rows)
{
    if (out == nullptr || rows == nullptr) return -1;
    if (width <= 0 || height <= 0) return 0;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    for (int i = 0; i < height; ++i) {
        const unsigned char *src = rows + stride * static_cast<size_t>(height - 1 - i);
        unsigned char *dst = out + static_cast<size_t>(width) * static_cast<size_t>(i);
        int x = 0;
#ifdef __SSE2__
        // 16 pixels at a time while the reads stay within the row's own bytes
        for (; 3 * x + 52 <= 3 * width; x += 16, src += 48) {
            const __m128i grey = _mm_packus_epi16(grey8(src), grey8(src + 24));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), grey);
        }
#endif
        for (; x < width; ++x, src += 3)
            dst[x] = static_cast<unsigned char>((11 * src[0] + 59 * src[1] + 30 * src[2]) / 100);
    }
    return 0;
}

void reachLineInk(const unsigned char *grey, int width, int height, int x0, int x1, int *y0, int *y1, int colour,
                  int reach)
{
    if (grey == nullptr || y0 == nullptr || y1 == nullptr || reach <= 0) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width - 1);
    if (x0 > x1 || *y0 < 0 || *y1 >= height || *y0 > *y1) return;
    // ink and ground: the 2nd and 98th percentiles of the box's grey
    long hist[256] = {};
    long total = 0;
    for (int y = *y0; y <= *y1; ++y)
        for (int x = x0; x <= x1; ++x, ++total)
            ++hist[grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]];
    auto percentile = [&](long share) {
        long seen = 0;
        for (int g = 0; g < 256; ++g)
            if ((seen += hist[g]) * 100 >= share * total) return g;
        return 255;
    };
    const int dark = percentile(2), light = percentile(98), mid = (dark + light) / 2;
    // too little contrast to tell ink from ground
    if (light - dark < 32) return;
    const bool lightInk = colour == MO_COLOUR_LIGHT_ON_DARK;
    auto inked = [&](int y) {
        const unsigned char *row = grey + static_cast<size_t>(y) * static_cast<size_t>(width);
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += (lightInk ? row[x] > mid : row[x] < mid) ? 1 : 0;
        return n >= 2;
    };
    for (int k = 0; k < reach && *y0 > 0 && inked(*y0 - 1); ++k)
        --*y0;
    for (int k = 0; k < reach && *y1 < height - 1 && inked(*y1 + 1); ++k)
        ++*y1;
}

void free_memory(unsigned char **slot)
{
    if (slot == nullptr || *slot == nullptr) return;
    std::free(*slot);
    *slot = nullptr;
}

namespace {

struct SharedDictionary {
    std::vector<unsigned char> image;
    std::vector<unsigned char> companion;  // derived from the image by its users
    DictionaryCheck check = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {};
};

bool sameFile(const SharedDictionary &d, const struct stat &st)
{
    return d.device == st.st_dev && d.inode == st.st_ino && d.size == st.st_size &&
           d.modified.tv_sec == st.st_mtim.tv_sec && d.modified.tv_nsec == st.st_mtim.tv_nsec;
}

std::map<std::string, SharedDictionary> &sharedImages()
{
    static std::map<std::string, SharedDictionary> images;
    return images;
}

}  // namespace

std::vector<unsigned char> *sharedCompanion(const unsigned char *image)
{
    for (auto &entry : sharedImages())
        if (image != nullptr && entry.second.image.data() == image) return &entry.second.companion;
    return nullptr;
}

const std::vector<unsigned char> *sharedDictionary(const char *dir, const char *name, DictionaryCheck check,
                                                   std::string *problem)
{
    auto &images = sharedImages();
    const std::string path = std::string(dir ? dir : "") + (name ? name : "");
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        ncafTrace("%s\n", path.c_str());
        ncafTrace("Can not open file:%s\n", path.c_str());
        if (problem != nullptr) *problem = "cannot open " + path + ": " + std::strerror(error);
        images.erase(path);
        return nullptr;
    }
    auto it = images.find(path);
    if (it != images.end() && it->second.check == check && sameFile(it->second, st)) {
        ncafTrace("%s\n", path.c_str());
        return &it->second.image;
    }
    if (it != images.end()) images.erase(it);
    unsigned char *buf = nullptr;
    long length = 0;
    if (!S_ISREG(st.st_mode) || load_file2(dir, name, &buf, &length) != 0) {
        if (problem != nullptr) *problem = "cannot read " + path;
        return nullptr;
    }
    SharedDictionary d;
    d.image.assign(buf, buf + length);
    free_memory(&buf);
    if (check != nullptr && check(d.image.data(), static_cast<MO_UINT32>(d.image.size())) != 0) {
        ncafTrace("Invalid dictionary:%s\n", path.c_str());
        if (problem != nullptr) *problem = "invalid dictionary " + path;
        return nullptr;
    }
    d.check = check;
    d.device = st.st_dev;
    d.inode = st.st_ino;
    d.size = st.st_size;
    d.modified = st.st_mtim;
    return &images.emplace(path, std::move(d)).first->second.image;
}

namespace {

// Bound of every job loop (a job that never finishes ends the run).
constexpr int kJobSteps = 1 << 20;
constexpr int kMaxStrings = 50;
constexpr MO_UINT32 kAllCategories = MO_CATEGORY_ALL;

const char *label(MO_UINT32 category)
{
    switch (category) {
    case MO_CATEGORY_TEL:
        return "TEL:";
    case MO_CATEGORY_EMAIL:
        return "E-MAIL:";
    case MO_CATEGORY_URL:
        return "URL:";
    case MO_CATEGORY_ADDRESS:
        return "ADDRESS:";
    case MO_CATEGORY_ZIPCODE:
        return "ZIPCODE:";
    case MO_CATEGORY_NAME:
        return "NAME:";
    case MO_CATEGORY_COMPANY:
        return "COMPANY:";
    case MO_CATEGORY_FAX:
        return "FAX:";
    case MO_CATEGORY_DEPARTMENT:
        return "DEPARTMENT:";
    case MO_CATEGORY_TITLE:
        return "TITLE:";
    default:
        return "";
    }
}

void put(std::FILE *f, const char *s)
{
    std::fputs(s, f);
}

void putBytes(std::FILE *f, const std::uint8_t *s, size_t n)
{
    if (n > 0) std::fwrite(s, 1, n, f);
}

// One family-name or given-name lookup: 1 found (reading in kana, terminated), 0 not, -1 failure
// (its console line in *problem).
int lookup(const std::uint8_t *image, const std::uint8_t *key, std::uint8_t (&kana)[MO_NJ_MAX_KEY + 1],
           std::string *problem)
{
    const auto failed = [problem](const char *line) {
        ncafTrace("%s\n", line);
        if (problem != nullptr) *problem = line;
        return -1;
    };
    MO_NJ_WORK work{};
    MO_NJ_DIC_ENTRY entry;
    mo_nj_set_entry(&entry, image, 0, 63);
    MO_NJ_CONDITION cond;
    mo_nj_set_condition(&cond, MO_NJ_OP_EXACT, 0, &entry, key, nullptr);
    const int16_t found = mo_nj_search_word(&work, &cond);
    if (found < 0) return failed("Error@nj_search_word");
    if ((static_cast<std::uint16_t>(found) & 0xffffu) == 0) return 0;
    MO_NJ_WORD word;
    if (mo_nj_get_word(&work, &cond, &word) <= 0) return failed("Error@nj_get_word");
    const int16_t len = mo_nj_get_candidate(&work, &word, kana, sizeof kana);
    if (len < 1) return failed("Error@nj_get_word");
    kana[len < MO_NJ_MAX_KEY ? len : MO_NJ_MAX_KEY] = 0;
    return 1;
}

}  // namespace

bool writeNameBlock(std::FILE *out, const std::uint8_t *name, const std::uint8_t *familyImage,
                    const std::uint8_t *givenImage, std::string *problem)
{
    // Key: whole double-byte characters up to the first 0 byte, at most 50 of them.
    size_t len = 0;
    while (len < MO_NJ_MAX_KEY && name[len] != 0)
        ++len;
    len &= ~static_cast<size_t>(1);

    std::uint8_t key[MO_NJ_MAX_KEY + 1];
    std::uint8_t kana[MO_NJ_MAX_KEY + 1];
    size_t family = 0;
    for (size_t n = len; n >= 2; n -= 2) {
        std::memcpy(key, name, n);
        key[n] = 0;
        const int r = lookup(familyImage, key, kana, problem);
        if (r < 0) return false;
        if (r > 0) {
            family = n;
            break;
        }
    }
    if (family == 0) {
        put(out, "\n");
        return true;
    }
    put(out, "NAME0:");
    putBytes(out, name, family);
    put(out, "\nKANA0:");
    put(out, reinterpret_cast<const char *>(kana));
    put(out, " \n");

    const size_t rest = len - family;
    std::memcpy(key, name + family, rest);
    key[rest] = 0;
    const int r = lookup(givenImage, key, kana, problem);
    if (r <= 0) {
        put(out, "\n");
        return r == 0;
    }
    put(out, "NAME1:");
    putBytes(out, key, rest);
    put(out, "\nKANA1:");
    put(out, reinterpret_cast<const char *>(kana));
    put(out, "\n");
    return true;
}

namespace {

enum Dic { kDicL, kDicCardJp, kDicJe, kNc, kNcL, kSei, kMei, kDicCount };

const char *const kDicNames[kDicCount] = {
    "/pvsdicbig_l.dic", "/pvsdicbig_card_jp.dic", "/pvsdicbigje.dic", "/nc.a", "/nc_l.a", "/sei.a", "/mei.a"};

struct Run {
    const NcafEngine &e;
    bool withNames;
    unsigned char *bmp = nullptr;
    unsigned char *grey = nullptr;
    unsigned char *rotation = nullptr;
    unsigned char *handle = nullptr;
    unsigned char *work = nullptr;
    unsigned char *dic[kDicCount] = {};
    std::FILE *out = nullptr;
    MO_HANDLE h = nullptr;
    MO_INT32 W = 0, H = 0;
    char scratch[16] = {};
    NcafOutcome outcome;
    int lines = 0;
    bool verticalPage = false;  // the detector found vertical lines

    // Ends the run: the first failure is the outcome.
    bool fail(NcafOutcome::Kind kind, std::string detail)
    {
        if (outcome.kind == NcafOutcome::Read) outcome = {kind, std::move(detail)};
        return false;
    }

    bool failedCall(const std::string &line)
    {
        ncafTrace("%s", line.c_str());
        return fail(NcafOutcome::EngineFailure, detailOf(line));
    }

    bool ok(MO_INT32 ret, const char *format)
    {
        if (ret == MO_OK) return true;
        return failedCall(formatted(format, statusName(ret, scratch)));
    }

    bool allocated(const void *p) { return p != nullptr || fail(NcafOutcome::EngineFailure, "out of memory"); }

    // The images are shared between runs (read once, checked once); the engine only reads them.
    bool loadDictionary(Dic d, bool word)
    {
        std::string problem;
        const auto *image = sharedDictionary(bundlePath, kDicNames[d],
                                             word ? e.validate_word_dic : e.validate_recognition_dic, &problem);
        if (image == nullptr) return fail(NcafOutcome::DictionaryFailure, problem);
        dic[d] = const_cast<unsigned char *>(image->data());
        return true;
    }

    // A job loop: status, then a step while busy. A failing step prints the status
    // call made after it and the busy flag that reported.
    template <typename Status, typename Step>
    bool job(Status status, Step step, const char *message)
    {
        for (int n = 0; n < kJobSteps; ++n) {
            MO_INT32 busy = 0;
            MO_INT32 ret = status(&busy);
            if (ret == MO_OK && !busy) return true;
            if (ret == MO_OK && step() == MO_OK) continue;
            if (ret == MO_OK) ret = status(&busy);
            return failedCall(formatted(message, statusName(ret, scratch), busy));
        }
        return fail(NcafOutcome::EngineFailure, "a job did not finish");
    }

    // Rotation job of the given type; W and H follow the turned page.
    bool rotate(MO_INT32 type)
    {
        if (!ok(e.rotate_init(h), "Error@mo_rotate_init(ret:=%s)\n")) return false;
        return job([&](MO_INT32 *busy) { return e.get_rotate_status(h, busy); },
                   [&] { return e.rotate_input_image_sub(h, grey, &W, &H, type, rotation); },
                   "Error@mo_post_get_rotation_status(ret:=%s)   %d\n");
    }

    bool characterDirection(MO_INT32 *dir)
    {
        if (!ok(e.chardir_init(h), "Error@mo_chardir_init(ret:=%s)\n")) return false;
        return job([&](MO_INT32 *busy) { return e.get_chardir_status(h, busy); },
                   [&] { return e.get_character_direction_sub(h, grey, W, H, dir); },
                   "Error@mo_post_get_character_direction_sub(ret:=%s)   %d\n");
    }

    bool recognise(const MO_INT32 (&p)[8], MO_INT32 index, MO_INT32 direction, MO_INT32 colour)
    {
        e.ocr_init(h, grey, W, H, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], index, direction, colour);
        return job([&](MO_INT32 *busy) { return e.ocr_get_status(h, busy); }, [&] { return e.ocr_sub(h); },
                   "Error@mo_ocr(ret:=%s)   %d\n");
    }

    bool post(MO_INT32 count, MO_INT32 *post_str_num)
    {
        if (!ok(e.post(h, 1, 1, kAllCategories, count, 0), "Error@mo_post(ret:=%s)\n")) return false;
        if (!ok(e.post_get_dtstr_num(h, post_str_num), "Error@mo_post_get_dtstr_num(ret:=%s)\n")) return false;
        ncafTrace("post string post_str_num:%d\n", *post_str_num);
        return true;
    }

    bool firstPass(MO_INT32 count)
    {
        for (MO_INT32 j = 0; j < count; ++j) {
            MO_INT32 p[8];
            MO_INT32 colour = 0;
            if (!ok(e.dtstr_get_point(h, j, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]),
                    "Error@mo_dtstr_get_point(ret:=%s)\n") ||
                !ok(e.dtstr_get_color(h, j, &colour), "Error@mo_dtstr_get_color(ret:=%s)\n"))
                return false;
            // The detector fits a vertical page's columns tightly across (the vertical reading
            // prefers it); read across the page, as Latin runs set sideways are, a column wants
            // the tails of its letters too, which may hang up to a quarter of its width past it.
            if (verticalPage) {
                reachLineInk(grey, W, H, p[0], p[2], &p[1], &p[5], colour, std::max(1, (p[5] - p[1] + 1) / 4));
                p[3] = p[1];
                p[7] = p[5];
            }
            if (!recognise(p, j, MO_DIRECTION_HORIZONTAL, colour))
                return false;
            MO_INT32 n = 0;
            if (!ok(e.ocr_get_num(h, &n, j), "Error@mo_ocr_get_num(ret:=%s)\n")) return false;
            for (MO_INT32 k = 0; k < n; ++k) {
                MO_INT32 candidates = 0;
                if (!ok(e.ocr_get_candidate_num(h, &candidates, j, k), "Error@mo_ocr_get_candidate_num(ret:=%s)\n"))
                    return false;
                for (MO_INT32 c = 0; c < candidates; ++c) {
                    MO_UINT8 code[4] = {};
                    if (!ok(e.ocr_get_char(h, code, j, k, c), "Error@mo_ocr_get_char(ret:=%s)\n")) return false;
                }
            }
        }
        return true;
    }

    bool secondPass(MO_INT32 count, MO_INT32 char_direction, MO_INT32 *post_str_num)
    {
        if ((char_direction == MO_CHARDIR_QUARTER_CCW || char_direction == MO_CHARDIR_QUARTER_CW) &&
            !rotate(MO_ROTATE_CW))
            return false;
        MO_INT32 str_direction = 0;
        if (!ok(e.dtstr_get_direction(h, &str_direction), "Error@mo_dtstr_get_direction(ret:=%s)\n") ||
            !ok(e.set_language(h, MO_LANG_JAPANESE_LATIN_CARD, dic[kDicJe], dic[kNc], nullptr),
                "Error@mo_set_language(ret:=%s)\n"))
            return false;
        for (MO_INT32 u = 0; u < *post_str_num; ++u) {
            MO_INT32 judge = 0;
            if (!ok(e.post_judgment(h, u, &judge), "Error@mo_post_judgment(ret:=%s)\n")) return false;
            if (judge == 0) continue;
            MO_INT32 p[8];
            MO_INT32 colour = 0;
            if (!ok(e.post_get_point(h, u, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]),
                    "Error@mo_post_get_point(ret:=%s)\n") ||
                !ok(e.post_get_color(h, u, &colour), "Error@mo_post_get_color(ret:=%s)\n") ||
                !recognise(p, u, str_direction, colour))
                return false;
        }
        // The detected count again: the call over the whole card covers the strings that the
        // first call split off, and refuses a count above the detected one.
        return post(count, post_str_num);
    }

    bool writeResult(MO_INT32 post_str_num)
    {
        for (MO_INT32 u = 0; u < post_str_num; ++u) {
            MO_UINT32 category = 0;
            MO_INT32 chars = 0;
            if (!ok(e.post_get_category(h, &category, u), "Error@mo_post_get_category(ret:=%s\n") ||
                !ok(e.post_get_char_num(h, &chars, u), "Error@mo_post_get_char_num(ret:=%s\n"))
                return false;
            if (category == 0 || chars <= 0) continue;
            put(out, label(category));
            for (MO_INT32 k = 0; k < chars; ++k) {
                MO_INT32 candidates = 0;
                if (!ok(e.post_get_candidate_num(h, &candidates, u, k), "Error@mo_post_get_candidate_num(ret:=%s)\n"))
                    return false;
                MO_UINT8 code[4] = {};
                if (!ok(e.post_get_char(h, code, u, k, 0), "Error@mo_post_get_char(ret:=%s)\n")) return false;
                if (code[0] != 0) std::fputc(code[0], out);
                std::fputc(code[1], out);
                for (MO_INT32 c = 1; c < candidates; ++c)
                    if (!ok(e.post_get_char(h, code, u, k, c), "Error@mo_post_get_char(ret:=%s)\n")) return false;
            }
            put(out, "\n");
            ++lines;
            if (withNames && category == MO_CATEGORY_NAME) {
                std::vector<std::uint8_t> name(2 * static_cast<size_t>(chars) + 2, 0);
                if (!ok(e.post_get_str(h, name.data(), static_cast<MO_INT32>(name.size()), u),
                        "Error@mo_post_get_str(ret:=%s)\n"))
                    return false;
                name[name.size() - 1] = name[name.size() - 2] = 0;
                std::string problem;
                if (!writeNameBlock(out, name.data(), dic[kSei], dic[kMei], &problem))
                    return fail(NcafOutcome::EngineFailure, problem);
            }
        }
        return true;
    }

    bool openResult()
    {
        std::string dir = std::string(homePath ? homePath : "") + "/tmp";
        ::mkdir(dir.c_str(), 0700);
        out = std::fopen((dir + "/result.txt").c_str(), "wb");
        if (out != nullptr) return true;
        const int error = errno;
        ncafTrace("Can not open file:%s/result.txt\n", dir.c_str());
        return fail(NcafOutcome::ResultFileFailure, "cannot write " + dir + "/result.txt: " + std::strerror(error));
    }

    // Closes the result file; a write that failed on the way (a full disk) fails the run.
    void closeResult()
    {
        if (out == nullptr) return;
        const bool bad = std::ferror(out) != 0;
        const int closed = std::fclose(out);
        const int error = errno;
        out = nullptr;
        if (bad || closed != 0) {
            const std::string path = std::string(homePath ? homePath : "") + "/tmp/result.txt";
            ncafTrace("Can not write file:%s\n", path.c_str());
            outcome = {NcafOutcome::ResultFileFailure,
                       "cannot write " + path + (closed != 0 ? std::string(": ") + std::strerror(error) : "")};
        }
    }

    bool body(unsigned char *bmp_buff, unsigned char *color_buff, int w, int h0)
    {
        if (load_bmp_buff(homePath, bmp_buff, &bmp) != 0) return fail(NcafOutcome::EngineFailure, "no pixel buffer");
        if (!openResult()) return false;
        if (w <= 0 || h0 <= 0) return fail(NcafOutcome::EngineFailure, "empty page");
        W = w;
        H = h0;
        const size_t pageSize = static_cast<size_t>(w) * static_cast<size_t>(h0);
        grey = static_cast<unsigned char *>(std::malloc(pageSize));
        if (!allocated(grey)) return false;
        if (dib24_to_grayimage(grey, w, h0, color_buff) != 0) return fail(NcafOutcome::EngineFailure, "no pixel rows");
        if (withNames && (!loadDictionary(kSei, true) || !loadDictionary(kMei, true))) return false;
        rotation = static_cast<unsigned char *>(std::malloc(pageSize));
        if (!allocated(rotation)) return false;

        MO_INT32 handle_size = 0;
        if (!ok(e.get_handle_size(&handle_size), "Error@mo_get_handle_size(ret:=%s\n")) return false;
        ncafTrace("handle_size:%d\n", handle_size);
        handle = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(handle_size)));
        if (!allocated(handle)) return false;
        if (!ok(e.create_handle(reinterpret_cast<MO_HANDLE>(handle), static_cast<MO_UINT32>(handle_size)),
                "Error@mo_create_handle(ret:=%s)\n"))
            return false;
        this->h = reinterpret_cast<MO_HANDLE>(handle);
        MO_UINT32 work_size = 0;
        if (!ok(e.get_memory_size(this->h, &work_size, 1920, 1920, 5), "Error@mo_get_memory_size(ret:=%s)\n"))
            return false;
        ncafTrace("work_size:%d\n", static_cast<int>(work_size));
        // cleared: the line set-up checks a dictionary record in a shared area before writing it
        work = static_cast<unsigned char *>(std::calloc(work_size, 1));
        if (!allocated(work) || !ok(e.set_handle(this->h, work, work_size), "Error@mo_set_handle(ret:=%s)\n"))
            return false;

        if (!loadDictionary(kDicL, false) || !loadDictionary(kDicCardJp, false) || !loadDictionary(kDicJe, false) ||
            !loadDictionary(kNc, true) || !loadDictionary(kNcL, true))
            return false;
        MO_HANDLE hd = this->h;
        if (!ok(e.set_language(hd, MO_LANG_JAPANESE_LATIN_CARD, dic[kDicJe], dic[kNc], nullptr),
                "Error@mo_set_language(ret:=%s)\n"))
            return false;

        if (!ok(e.dtstr_init(hd, MO_LAYOUT_LINES, MO_DIRECTION_DECIDE, MO_COLOUR_DECIDE, MO_SKEW_OFF, MO_DISTORTION_ON),
                "Error@mo_dtstr_init(ret:=%s)\n"))
            return false;
        for (int step = 0;; ++step) {
            MO_INT32 busy = 0;
            if (!ok(e.dtstr_get_status(hd, &busy), "Error@mo_dtstr_multi(ret:=%s)\n")) return false;
            if (!busy) break;
            if (step >= kJobSteps) return fail(NcafOutcome::EngineFailure, "string detection did not finish");
            if (!ok(e.dtstr_multi_sub(hd, grey, W, H, 0, 0, W, H), "Error@mo_dtstr_multi(ret:=%s)\n")) return false;
        }
        MO_INT32 direction = 0;
        if (!ok(e.dtstr_get_direction(hd, &direction), "Error@mo_dtstr_get_direction(ret:=%s)\n")) return false;
        verticalPage = direction == MO_DIRECTION_VERTICAL;
        if (direction == MO_DIRECTION_VERTICAL && !rotate(MO_ROTATE_CW)) return false;

        MO_INT32 count = 0;
        const MO_INT32 numRet = e.dtstr_get_num(hd, &count);
        if (numRet != MO_UNANALYZABLE && !ok(numRet, "Error@mo_dtstr_get_num(ret:=%s)\n")) return false;
        ncafTrace("string dtstr_num:%d\n", count);
        if (count <= 0) {
            ncafTrace("No string detected. Exit\n");
            return fail(NcafOutcome::NoText, "no string detected");
        }
        if (count > kMaxStrings) count = kMaxStrings;

        if (!ok(e.ocr_all_init(hd, 0), "Error@mo_ocr_all_init(ret:=%s)\n")) return false;
        MO_INT32 char_direction = 0;
        MO_INT32 vcard_type = 0;
        if (!characterDirection(&char_direction) ||
            !ok(e.get_vcard_type(hd, grey, W, H, &vcard_type), "Error@mo_get_vcard_type(ret:=%s)\n"))
            return false;
        if ((char_direction == MO_CHARDIR_UPSIDE_DOWN || char_direction == MO_CHARDIR_QUARTER_CCW) &&
            !rotate(MO_ROTATE_HALF))
            return false;
        MO_INT32 str_direction = 0;
        if (!ok(e.dtstr_get_direction(hd, &str_direction), "Error@mo_dtstr_get_direction(ret:=%s)\n")) return false;
        const MO_INT32 set = vcard_type != MO_VCARD_OTHER
                                 ? e.set_language(hd, MO_LANG_ENGLISH, dic[kDicL], dic[kNcL], nullptr)
                                 : e.set_language(hd, MO_LANG_JAPANESE_CARD, dic[kDicCardJp], dic[kNc], nullptr);
        if (!ok(set, "Error@mo_set_language(ret:=%s)\n")) return false;

        if (!firstPass(count)) return false;
        MO_INT32 post_str_num = 0;
        if (!post(count, &post_str_num)) return false;
        if (vcard_type == MO_VCARD_OTHER && !secondPass(count, char_direction, &post_str_num)) return false;
        if (!writeResult(post_str_num)) return false;
        if (lines == 0) return fail(NcafOutcome::NoText, "no field found");
        return true;
    }
};

}  // namespace

NcafOutcome runNcaf(const NcafEngine &engine, const char *path, const char *path2, unsigned char *bmp_buff,
                    unsigned char *color_buff, int w, int h, bool withNames)
{
    std::lock_guard<std::recursive_mutex> lock(recognitionMutex());
    homePath = path;
    bundlePath = path2;
    Run run{engine, withNames, nullptr, nullptr, nullptr, nullptr, nullptr, {}, nullptr, nullptr, 0, 0, {}, {}, 0};
    run.body(bmp_buff, color_buff, w, h);
    if (run.h != nullptr) run.ok(engine.close_handle(run.h), "Error@mo_close_handle(ret:=%s)\n");
    run.closeResult();
    free_memory(&run.handle);
    free_memory(&run.work);
    free_memory(&run.grey);
    free_memory(&run.rotation);
    // The block is ours on every path, also when it never reached its slot.
    if (run.bmp == nullptr) run.bmp = bmp_buff;
    free_memory(&run.bmp);
    return run.outcome;
}
