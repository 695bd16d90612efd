#include "fake_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <unistd.h>

#include <QImage>

#include "PixelBlock.h"

namespace fs = std::filesystem;

namespace {

FakeCard g_card;
std::vector<std::string> g_log;
std::vector<FakePostString> g_list;
int g_posts = 0;
int g_rotated = 0;

MO_INT32 rec(const std::string &entry, const char *name)
{
    g_log.push_back(entry);
    return g_card.fail == name ? MO_NG : MO_OK;
}

MO_INT32 validate(const MO_UINT8 *, MO_UINT32)
{
    return 0;
}
MO_INT32 get_handle_size(MO_INT32 *size)
{
    *size = 68;
    return rec("get_handle_size", "get_handle_size");
}
MO_INT32 create_handle(MO_HANDLE, MO_UINT32)
{
    return rec("create_handle", "create_handle");
}
MO_INT32 get_memory_size(MO_HANDLE, MO_UINT32 *size, MO_INT32 w, MO_INT32 h, MO_INT32 s)
{
    *size = 1024;
    return rec("get_memory_size " + std::to_string(w) + "x" + std::to_string(h) + "/" + std::to_string(s),
               "get_memory_size");
}
MO_INT32 set_handle(MO_HANDLE, MO_UINT8 *, MO_UINT32)
{
    return rec("set_handle", "set_handle");
}
MO_INT32 close_handle(MO_HANDLE)
{
    return rec("close_handle", "close_handle");
}
MO_INT32 set_language(MO_HANDLE, MO_INT32 type, MO_UINT8 *r, MO_UINT8 *w, MO_UINT8 *i)
{
    return rec("set_language " + std::to_string(type) + (r && w && !i ? "" : " bad"), "set_language");
}
int g_busy = 0;
MO_INT32 dtstr_init(MO_HANDLE, MO_INT32 mode, MO_INT32 dir, MO_INT32 col, MO_INT32 skew, MO_INT32 dist)
{
    g_busy = 2;
    std::ostringstream s;
    s << "dtstr_init " << mode << ' ' << dir << ' ' << col << ' ' << skew << ' ' << dist;
    return rec(s.str(), "dtstr_init");
}
MO_INT32 dtstr_get_status(MO_HANDLE, MO_INT32 *busy)
{
    *busy = g_busy > 0;
    return MO_OK;
}
MO_INT32 dtstr_multi_sub(MO_HANDLE, MO_UINT8 *, MO_INT32 w, MO_INT32 h, MO_INT32, MO_INT32, MO_INT32, MO_INT32)
{
    --g_busy;
    return rec("dtstr_multi_sub " + std::to_string(w) + "x" + std::to_string(h), "dtstr_multi_sub");
}
MO_INT32 dtstr_get_direction(MO_HANDLE, MO_INT32 *direction)
{
    *direction = g_rotated ? 16 : g_card.direction;
    return rec("dtstr_get_direction", "dtstr_get_direction");
}
MO_INT32 dtstr_get_num(MO_HANDLE, MO_INT32 *count)
{
    *count = g_card.count;
    g_log.push_back("dtstr_get_num");
    return g_card.count == 0 ? MO_UNANALYZABLE : MO_OK;
}
MO_INT32 dtstr_get_color(MO_HANDLE, MO_INT32, MO_INT32 *colour)
{
    *colour = 1;
    return rec("dtstr_get_color", "dtstr_get_color");
}
MO_INT32 points(MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2, MO_INT32 *x3, MO_INT32 *y3, MO_INT32 *x4,
                MO_INT32 *y4)
{
    *x1 = *x4 = 0;
    *x2 = *x3 = 10;
    *y1 = *y2 = 0;
    *y3 = *y4 = 10;
    return MO_OK;
}
MO_INT32 dtstr_get_point(MO_HANDLE, MO_INT32, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2, MO_INT32 *x3,
                         MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4)
{
    points(x1, y1, x2, y2, x3, y3, x4, y4);
    return rec("dtstr_get_point", "dtstr_get_point");
}
MO_INT32 ocr_all_init(MO_HANDLE, MO_INT32)
{
    return rec("ocr_all_init", "ocr_all_init");
}
int g_ocr_busy = 0;
MO_INT32 ocr_init(MO_HANDLE, MO_UINT8 *, MO_INT32 w, MO_INT32 h, MO_INT32, MO_INT32, MO_INT32, MO_INT32, MO_INT32,
                  MO_INT32, MO_INT32, MO_INT32, MO_INT32 index, MO_INT32 direction, MO_INT32)
{
    g_ocr_busy = 1;
    g_log.push_back("ocr_init " + std::to_string(index) + " dir " + std::to_string(direction) + " " +
                    std::to_string(w) + "x" + std::to_string(h));
    return MO_OK;
}
MO_INT32 ocr_sub(MO_HANDLE)
{
    --g_ocr_busy;
    return rec("ocr_sub", "ocr_sub");
}
MO_INT32 ocr_get_status(MO_HANDLE, MO_INT32 *busy)
{
    *busy = g_ocr_busy > 0;
    return MO_OK;
}
MO_INT32 ocr_get_num(MO_HANDLE, MO_INT32 *count, MO_INT32)
{
    *count = 2;
    return rec("ocr_get_num", "ocr_get_num");
}
MO_INT32 ocr_get_candidate_num(MO_HANDLE, MO_INT32 *count, MO_INT32, MO_INT32)
{
    *count = 2;
    return g_card.fail == "ocr_get_candidate_num" ? MO_NG : MO_OK;
}
MO_INT32 ocr_get_char(MO_HANDLE, MO_UINT8 *code, MO_INT32, MO_INT32, MO_INT32)
{
    code[0] = 0;
    code[1] = 'A';
    return g_card.fail == "ocr_get_char" ? MO_NG : MO_OK;
}
int g_rot_busy = 0;
MO_INT32 rotate_init(MO_HANDLE)
{
    g_rot_busy = 1;
    return MO_OK;
}
MO_INT32 get_rotate_status(MO_HANDLE, MO_INT32 *busy)
{
    *busy = g_rot_busy > 0;
    return MO_OK;
}
MO_INT32 rotate_input_image_sub(MO_HANDLE, MO_UINT8 *, MO_INT32 *w, MO_INT32 *h, MO_INT32 type, MO_UINT8 *buffer)
{
    --g_rot_busy;
    g_rotated = 1;
    if (buffer == nullptr) return MO_ERROR_INVALID_PARAMETER;
    if (type == 2) std::swap(*w, *h);
    return rec("rotate " + std::to_string(type), "rotate");
}
MO_INT32 chardir_init(MO_HANDLE)
{
    g_busy = 1;
    return rec("chardir_init", "chardir_init");
}
MO_INT32 get_chardir_status(MO_HANDLE, MO_INT32 *busy)
{
    *busy = g_busy > 0;
    return MO_OK;
}
MO_INT32 get_character_direction_sub(MO_HANDLE, MO_UINT8 *, MO_INT32, MO_INT32, MO_INT32 *dir)
{
    --g_busy;
    *dir = g_card.char_direction;
    return MO_OK;
}
MO_INT32 get_vcard_type(MO_HANDLE, MO_UINT8 *, MO_INT32, MO_INT32, MO_INT32 *type)
{
    *type = g_card.vcard_type;
    return rec("get_vcard_type", "get_vcard_type");
}
MO_INT32 post(MO_HANDLE, MO_INT32 all, MO_INT32, MO_UINT32 request, MO_INT32 count, MO_INT32)
{
    // As the engine: the count is that of the detected strings; the first call splits them
    // into the scripted list, and a later call over the whole card also covers the strings
    // that earlier splits added.
    const std::string call = "post " + std::to_string(request) + " " + std::to_string(count);
    if (count < 1 || count > g_card.count) {
        g_log.push_back(call);
        return MO_ERROR_INVALID_PARAMETER;
    }
    if (g_posts++ == 0 || all != 1) {
        g_list = g_card.post;
    } else {
        const size_t cover = std::max(g_list.size(), static_cast<size_t>(count));
        g_list =
            std::vector<FakePostString>(g_card.post.begin(), g_card.post.begin() + std::min(g_card.post.size(), cover));
    }
    return rec(call, "post");
}
MO_INT32 post_get_dtstr_num(MO_HANDLE, MO_INT32 *count)
{
    *count = static_cast<MO_INT32>(g_list.size());
    return MO_OK;
}
bool inList(MO_INT32 u)
{
    return u >= 0 && static_cast<size_t>(u) < g_list.size();
}
MO_INT32 post_get_category(MO_HANDLE, MO_UINT32 *category, MO_INT32 u)
{
    if (!inList(u)) return MO_ERROR_INVALID_PARAMETER;
    *category = g_list[u].category;
    return MO_OK;
}
MO_INT32 post_get_char_num(MO_HANDLE, MO_INT32 *count, MO_INT32 u)
{
    if (!inList(u)) return MO_ERROR_INVALID_PARAMETER;
    *count = static_cast<MO_INT32>(g_list[u].codes.size());
    return MO_OK;
}
MO_INT32 post_get_candidate_num(MO_HANDLE, MO_INT32 *count, MO_INT32 u, MO_INT32)
{
    *count = 3;
    return inList(u) ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}
MO_INT32 post_get_color(MO_HANDLE, MO_INT32 u, MO_INT32 *colour)
{
    *colour = 1;
    return inList(u) ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}
MO_INT32 post_get_char(MO_HANDLE, MO_UINT8 *code, MO_INT32 u, MO_INT32 k, MO_INT32 c)
{
    if (!inList(u) || k < 0 || static_cast<size_t>(k) >= g_list[u].codes.size()) return MO_ERROR_INVALID_PARAMETER;
    const std::uint16_t v = c == 0 ? g_list[u].codes[k] : 0x8140;
    code[0] = static_cast<MO_UINT8>(v >> 8);
    code[1] = static_cast<MO_UINT8>(v & 0xff);
    return MO_OK;
}
MO_INT32 post_get_point(MO_HANDLE, MO_INT32 u, MO_INT32 *x1, MO_INT32 *y1, MO_INT32 *x2, MO_INT32 *y2, MO_INT32 *x3,
                        MO_INT32 *y3, MO_INT32 *x4, MO_INT32 *y4)
{
    points(x1, y1, x2, y2, x3, y3, x4, y4);
    return inList(u) ? MO_OK : MO_ERROR_INVALID_PARAMETER;
}
MO_INT32 post_get_str(MO_HANDLE, MO_UINT8 *buffer, MO_INT32 size, MO_INT32 u)
{
    if (!inList(u)) return MO_ERROR_INVALID_PARAMETER;
    const auto &codes = g_list[u].codes;
    if (size < static_cast<MO_INT32>(2 * codes.size() + 2)) return MO_ERROR_INVALID_PARAMETER;
    for (size_t k = 0; k < codes.size(); ++k) {
        buffer[2 * k] = static_cast<MO_UINT8>(codes[k] >> 8);
        buffer[2 * k + 1] = static_cast<MO_UINT8>(codes[k] & 0xff);
    }
    buffer[2 * codes.size()] = buffer[2 * codes.size() + 1] = 0;
    return MO_OK;
}
MO_INT32 post_judgment(MO_HANDLE, MO_INT32 u, MO_INT32 *judgement)
{
    if (!inList(u)) return MO_ERROR_INVALID_PARAMETER;
    *judgement = g_list[u].judgement;
    return rec("post_judgment " + std::to_string(u), "post_judgment");
}

const NcafEngine kFake = {
    validate,
    validate,
    get_handle_size,
    create_handle,
    get_memory_size,
    set_handle,
    close_handle,
    set_language,
    dtstr_init,
    dtstr_get_status,
    dtstr_multi_sub,
    dtstr_get_direction,
    dtstr_get_num,
    dtstr_get_color,
    dtstr_get_point,
    ocr_all_init,
    ocr_init,
    ocr_sub,
    ocr_get_status,
    ocr_get_num,
    ocr_get_candidate_num,
    ocr_get_char,
    rotate_init,
    get_rotate_status,
    rotate_input_image_sub,
    chardir_init,
    get_chardir_status,
    get_character_direction_sub,
    get_vcard_type,
    post,
    post_get_dtstr_num,
    post_get_category,
    post_get_char_num,
    post_get_candidate_num,
    post_get_color,
    post_get_char,
    post_get_point,
    post_get_str,
    post_judgment,
};

}  // namespace

FakeCard &fakeCard()
{
    return g_card;
}
std::vector<std::string> &fakeLog()
{
    return g_log;
}
const NcafEngine &fakeEngine()
{
    return kFake;
}

DriverDirs makeDriverDirs(const std::string &test, bool realNameDictionaries)
{
    const fs::path root = fs::temp_directory_path() / ("vantrel-drivers-" + std::to_string(::getpid())) / test;
    fs::remove_all(root);
    fs::create_directories(root / "home");
    fs::create_directories(root / "bundle");
    for (const char *name :
         {"pvsdicbig_l.dic", "pvsdicbig_card_jp.dic", "pvsdicbigje.dic", "nc.a", "nc_l.a", "sei.a", "mei.a"}) {
        const fs::path shipped = fs::path(VANTREL_RESOURCE_DIR) / name;
        const bool names = std::string(name) == "sei.a" || std::string(name) == "mei.a";
        if (names && realNameDictionaries)
            fs::copy_file(shipped, root / "bundle" / name);
        else
            std::ofstream(root / "bundle" / name) << "stand-in";
    }
    return {(root / "home").string(), (root / "bundle").string()};
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> smallWhiteBlock()
{
    QImage photo(64, 32, QImage::Format_RGB888);
    photo.fill(Qt::white);
    unsigned char *built = buildPixelBlock(photo);
    if (built == nullptr) return {};
    std::vector<std::uint8_t> block(built, built + kPixelBlockHeader + 4 * 64 * 32);
    std::free(built);
    return block;
}

std::string runFake(const DriverDirs &dirs, bool withNames, NcafOutcome *outcome, const NcafEngine *engine)
{
    g_log.clear();
    g_list.clear();
    g_posts = 0;
    g_rotated = 0;
    const int w = 80, h = 40;
    const size_t stride = (w * 3 + 3) & ~3;
    auto *block = static_cast<unsigned char *>(std::malloc(56 + stride * h));
    std::memset(block, 0xff, 56 + stride * h);
    const NcafOutcome run =
        runNcaf(engine ? *engine : kFake, dirs.home.c_str(), dirs.bundle.c_str(), block, block + 56, w, h, withNames);
    if (outcome != nullptr) *outcome = run;
    return readFile(dirs.home + "/tmp/result.txt");
}

std::string cp932(const std::string &utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size();
    char *o = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

std::vector<std::uint16_t> codes(const std::string &utf8)
{
    const std::string s = cp932(utf8);
    std::vector<std::uint16_t> out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) && i + 1 < s.size())
            out.push_back(static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(s[++i])));
        else
            out.push_back(b);
    }
    return out;
}

FakePostString field(std::uint32_t category, const std::string &utf8, int judgement)
{
    return FakePostString{category, codes(utf8), judgement};
}
