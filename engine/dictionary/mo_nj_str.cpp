// Byte-string helpers of the word-dictionary readers.
#include "njd_reader.h"

extern "C" {

int32_t mo_nje_convert_hira_to_kata(const uint8_t *src, uint8_t *dst, int32_t count)
{
    int32_t i = 0;
    while (i < count) {
        const uint8_t b = src[i];
        if (b == 0) {
            return i;
        }
        if ((b & 0x80) == 0 || i + 1 >= count) {
            dst[i] = b;
            ++i;
            continue;
        }
        uint32_t code = (static_cast<uint32_t>(b) << 8) | src[i + 1];
        if (code >= 0x829F && code <= 0x82DD) {
            code += 0xA1;
        } else if (code >= 0x82DE && code <= 0x82F1) {
            code += 0xA2;
        }
        dst[i] = static_cast<uint8_t>(code >> 8);
        dst[i + 1] = static_cast<uint8_t>(code & 0xFF);
        i += 2;
    }
    dst[i] = 0;
    return i;
}

uint16_t mo_nj_strlen(const uint8_t *s)
{
    uint16_t n = 0;
    while (n < 0xFFFF && s[n] != 0) {
        ++n;
    }
    return n;
}

void mo_nj_strcpy(uint8_t *dst, const uint8_t *src)
{
    const uint16_t n = mo_nj_strlen(src);
    for (uint16_t i = 0; i < n; ++i) {
        dst[i] = src[i];
    }
    dst[n] = 0;
}

void mo_nj_strncpy(uint8_t *dst, const uint8_t *src, int32_t n)
{
    int32_t i = 0;
    for (; i < n && src[i] != 0; ++i) {
        dst[i] = src[i];
    }
    for (; i < n; ++i) {
        dst[i] = 0;
    }
}

int32_t mo_nj_strncmp(const uint8_t *a, const uint8_t *b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
        }
        if (a[i] == 0) {
            return 0;
        }
    }
    return 0;
}

}  // extern "C"
