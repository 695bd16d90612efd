#include "NcafDrivers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ncaf.h"
#include "PixelBlock.h"
#include "RecognitionDrivers.h"
#include "dictionary/mo_nj.h"
#include "recognition/pvs_dic.h"

namespace {

int validateRecognition(const MO_UINT8 *image, MO_UINT32 length)
{
    return pvs_dic_validate(image, length);
}
int validateWord(const MO_UINT8 *image, MO_UINT32 length)
{
    return mo_nj_validate(image, length);
}

// mo_set_handle, then the kernel level named by VANTREL_KERNELS (scalar, sse2 or avx2) when set;
// without it the engine keeps the widest level the processor runs.
MO_INT32 setHandle(MO_HANDLE h, MO_UINT8 *work, MO_UINT32 length)
{
    const MO_INT32 ret = mo_set_handle(h, work, length);
    const char *env = std::getenv("VANTREL_KERNELS");
    if (ret != MO_OK || env == nullptr || *env == 0) return ret;
    static const struct {
        const char *name;
        MO_INT32 level;
    } kLevels[] = {{"scalar", 1}, {"sse2", 2}, {"avx2", 3}};
    for (const auto &l : kLevels) {
        if (std::strcmp(env, l.name) != 0) continue;
        if (mo_set_kernel_level(h, l.level) != MO_OK)
            std::fprintf(stderr, "VANTREL_KERNELS=%s: this processor lacks it; widest level kept\n", env);
        return ret;
    }
    std::fprintf(stderr, "VANTREL_KERNELS=%s: unknown level (scalar, sse2, avx2); widest level kept\n", env);
    return ret;
}

// mo_set_language, then the first-stage table of the recognition dictionary, built once beside
// the shared image; without one (an image not shared, or one the table cannot describe) the
// classifier reads the templates themselves, to the same results.
MO_INT32 setLanguage(MO_HANDLE h, MO_INT32 type, MO_UINT8 *recog, MO_UINT8 *word, MO_UINT8 *index)
{
    const MO_INT32 ret = mo_set_language(h, type, recog, word, index);
    if (ret != MO_OK) return ret;
    std::vector<unsigned char> *table = sharedCompanion(recog);
    if (table != nullptr && table->empty()) {
        MO_UINT32 size = 0;
        if (mo_get_first_table_size(recog, &size) == MO_OK) {
            table->resize(size);
            if (mo_build_first_table(recog, table->data(), size) != MO_OK) table->clear();
        }
    }
    mo_set_first_table(h, table != nullptr && !table->empty() ? table->data() : nullptr);
    return ret;
}

const NcafEngine kEngine = {
    validateRecognition,
    validateWord,
    mo_get_handle_size,
    mo_create_handle,
    mo_get_memory_size,
    setHandle,
    mo_close_handle,
    setLanguage,
    mo_dtstr_init,
    mo_dtstr_get_status,
    mo_dtstr_multi_sub,
    mo_dtstr_get_direction,
    mo_dtstr_get_num,
    mo_dtstr_get_color,
    mo_dtstr_get_point,
    mo_ocr_all_init,
    mo_ocr_init,
    mo_ocr_sub,
    mo_ocr_get_status,
    mo_ocr_get_num,
    mo_ocr_get_candidate_num,
    mo_ocr_get_char,
    mo_rotate_init,
    mo_get_rotate_status,
    mo_rotate_input_image_sub,
    mo_chardir_init,
    mo_get_chardir_status,
    mo_get_character_direction_sub,
    mo_get_vcard_type,
    mo_post,
    mo_post_get_dtstr_num,
    mo_post_get_category,
    mo_post_get_char_num,
    mo_post_get_candidate_num,
    mo_post_get_color,
    mo_post_get_char,
    mo_post_get_point,
    mo_post_get_str,
    mo_post_judgment,
};

}  // namespace

const NcafEngine &ncafEngine()
{
    return kEngine;
}

const char *ncafResourceDir()
{
    const char *env = std::getenv("VANTREL_RESOURCE_DIR");
    return env != nullptr && *env != 0 ? env : VANTREL_DEFAULT_RESOURCE_DIR;
}

extern "C" int applyNcaf_en(char *path, char *path2, unsigned char *bmp_buff, unsigned char *color_buff, int w, int h)
{
    runNcaf(kEngine, path, path2, bmp_buff, color_buff, w, h, false);
    return 0;
}

extern "C" int applyNcaf(char *path, char *path2, unsigned char *bmp_buff, unsigned char *color_buff, int w, int h)
{
    runNcaf(kEngine, path, path2, bmp_buff, color_buff, w, h, true);
    return 0;
}

extern "C" unsigned char *searchKana(const unsigned char *word, const char *home, const char *bundle)
{
    std::lock_guard<std::recursive_mutex> lock(recognitionMutex());
    homePath = home;
    bundlePath = bundle;
    if (word == nullptr || bundle == nullptr) return nullptr;
    // An index table is checked together with its word dictionary, below.
    const auto *je = sharedDictionary(bundle, "/pvsdicbigje.dic", validateRecognition);
    const auto *jj = sharedDictionary(bundle, "/jj.a4", validateWord);
    const auto *index = sharedDictionary(bundle, "/jj.d4", nullptr);
    if (je == nullptr || jj == nullptr || index == nullptr) return nullptr;
    if (mo_nj_validate_index(jj->data(), static_cast<MO_UINT32>(jj->size()), index->data(),
                             static_cast<MO_UINT32>(index->size())) != 0) {
        ncafTrace("Invalid dictionary:%s/jj.d4\n", bundle);
        return nullptr;
    }

    char scratch[16];
    unsigned char *handle = nullptr;
    unsigned char *work = nullptr;
    unsigned char *result = nullptr;
    MO_HANDLE h = nullptr;
    MO_INT32 handle_size = 0;
    MO_UINT32 work_size = 0;
    MO_INT32 ret = mo_get_handle_size(&handle_size);
    do {
        if (ret != MO_OK) {
            ncafTrace("Error@mo_get_handle_size(ret:=%s\n", statusName(ret, scratch));
            break;
        }
        ncafTrace("handle_size:%d\n", handle_size);
        handle = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(handle_size)));
        if (handle == nullptr) break;
        ret = mo_create_handle(reinterpret_cast<MO_HANDLE>(handle), static_cast<MO_UINT32>(handle_size));
        if (ret != MO_OK) {
            ncafTrace("Error@mo_create_handle(ret:=%s)\n", statusName(ret, scratch));
            break;
        }
        h = reinterpret_cast<MO_HANDLE>(handle);
        ret = mo_get_memory_size(h, &work_size, 960, 1280, 4);
        if (ret != MO_OK) {
            ncafTrace("Error@mo_get_memory_size(ret:=%s)\n", statusName(ret, scratch));
            break;
        }
        ncafTrace("work_size:%d\n", static_cast<int>(work_size));
        work = static_cast<unsigned char *>(std::calloc(work_size, 1));
        if (work == nullptr) break;
        ret = mo_set_handle(h, work, work_size);
        if (ret != MO_OK) {
            ncafTrace("Error@mo_set_handle(ret:=%s)\n", statusName(ret, scratch));
            break;
        }
        // The engine only reads the images.
        ret = mo_set_language(h, MO_LANG_JAPANESE, const_cast<MO_UINT8 *>(je->data()),
                              const_cast<MO_UINT8 *>(jj->data()), const_cast<MO_UINT8 *>(index->data()));
        if (ret != MO_OK) {
            ncafTrace("Error@mo_set_language(ret:=%s)\n", statusName(ret, scratch));
            break;
        }
        ret = mo_srch(h, 1, 0, const_cast<MO_UINT8 *>(word));
        if (ret != MO_OK && ret != MO_UNANALYZABLE) {
            ncafTrace("Error@mo_srch(ret:=%s)\n", statusName(ret, scratch));
            break;
        }
        MO_INT32 n = 0;
        ret = mo_srch_get_num(h, &n);
        if (ret != MO_OK) {
            ncafTrace("Error@mo_srch_get_num(ret:=%s\n", statusName(ret, scratch));
            break;
        }
        if (n < 1) {
            ncafTrace("Fail to search word\n");
            n = 0;
        }
        const MO_INT32 size = 2 * n + 2;
        result = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(size), 1));
        if (result == nullptr) break;
        if (n > 0) mo_srch_get_result(h, result, size);
        result[size - 1] = result[size - 2] = 0;
    } while (false);
    if (h != nullptr) {
        ret = mo_close_handle(h);
        if (ret != MO_OK) ncafTrace("Error@mo_close_handle(ret:=%s)\n", statusName(ret, scratch));
    }
    free_memory(&handle);
    free_memory(&work);
    return result;
}

namespace {

RecognitionDrivers::Driver copyingDriver(int (*driver)(char *, char *, unsigned char *, unsigned char *, int, int))
{
    return
        [driver](const std::string &home, const std::string &bundle, uint8_t *block, uint8_t *, int width, int height) {
            if (block == nullptr || width <= 0 || height <= 0) return 0;
            const size_t size = kPixelBlockHeader + 4 * static_cast<size_t>(width) * static_cast<size_t>(height);
            auto *own = static_cast<unsigned char *>(std::malloc(size));
            if (own == nullptr) return 0;
            std::memcpy(own, block, size);
            std::string h = home, b = bundle;
            return driver(h.data(), b.data(), own, own + kPixelBlockHeader, width, height);
        };
}

}  // namespace

std::shared_ptr<RecognitionDrivers> engineRecognitionDrivers(const QString &home, const QString &bundle)
{
    auto d = std::make_shared<RecognitionDrivers>();
    d->applyNcaf = copyingDriver(applyNcaf);
    d->applyNcaf_en = copyingDriver(applyNcaf_en);
    d->searchKana = [](const std::vector<uint16_t> &word, const std::string &home, const std::string &bundle) {
        // Double-byte codes high byte first, single bytes alone, closed by two zero bytes.
        std::vector<unsigned char> key;
        for (uint16_t c : word) {
            if (c == 0) break;
            if (c > 0xff) key.push_back(static_cast<unsigned char>(c >> 8));
            key.push_back(static_cast<unsigned char>(c & 0xff));
        }
        key.push_back(0);
        key.push_back(0);
        // the search reads the key in byte pairs: keep the closing pair on a pair boundary
        if (key.size() % 2 != 0) key.push_back(0);
        std::vector<uint16_t> reading;
        unsigned char *found = searchKana(key.data(), home.c_str(), bundle.c_str());
        if (found == nullptr) return reading;
        for (size_t i = 0; found[i] != 0 || found[i + 1] != 0; i += 2)
            reading.push_back(static_cast<uint16_t>(found[i] << 8 | found[i + 1]));
        std::free(found);
        return reading;
    };
    d->homePath = home;
    d->bundlePath = bundle;
    return d;
}
