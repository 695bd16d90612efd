// Search handle set-up, result getters and small byte helpers.
#include "njd_reader.h"
#include "pvs_srch.h"

extern "C" {

int32_t pvs_srch_set_dictionary(PVS_SRCH_HANDLE *h, const uint8_t *dic, const uint8_t *index, int32_t key_mode)
{
    if (h == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (key_mode < PVS_SRCH_KEYMODE_SJIS || key_mode > PVS_SRCH_KEYMODE_MIXED) {
        return PVS_SRCH_ERR_RANGE;
    }
    h->magic = PVS_SRCH_MAGIC;
    mo_nj_set_entry(&h->entry, dic, 0, 63);
    h->entry_zero = 0;
    h->key_mode = static_cast<uint32_t>(key_mode);
    mo_nj_ptr_set(&h->dic, dic);
    mo_nj_ptr_set(&h->index, index);
    h->index_pos = -1;
    return 0;
}

int32_t pvs_srch_get_num(const PVS_SRCH_HANDLE *h, int32_t *out)
{
    if (h == nullptr || out == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    *out = h->result_len;
    return 0;
}

int32_t pvs_srch_get_result(const PVS_SRCH_HANDLE *h, uint8_t *buf, int32_t buf_len)
{
    if (h == nullptr || buf == nullptr) {
        return PVS_SRCH_ERR_NULL;
    }
    if (buf_len < 2 || h->result_len > PVS_SRCH_MAX_CHARS) {
        return PVS_SRCH_ERR_RANGE;
    }
    pvs_srch_memset(buf, 0, buf_len);
    int32_t at = 0;
    for (int32_t i = 0; i < PVS_SRCH_MAX_CHARS; ++i) {
        const uint16_t c = h->result[i];
        // room for this character and a 2-byte terminator
        if (c == 0 || at + 4 > buf_len) {
            break;
        }
        buf[at] = static_cast<uint8_t>(c >> 8);
        buf[at + 1] = static_cast<uint8_t>(c & 0xff);
        at += 2;
    }
    return 0;
}

int32_t pvs_hex_to_lower(int32_t value, uint8_t *out)
{
    if (out == nullptr) {
        return PVS_SRCH_ERR_HEX_NULL;
    }
    if (value >= 0 && value <= 9) {
        *out = static_cast<uint8_t>('0' + value);
    } else if (value >= 10 && value <= 15) {
        *out = static_cast<uint8_t>('a' + value - 10);
    } else {
        *out = 0;
    }
    return 0;
}

int32_t pvs_lower_to_hex(uint8_t ch, int32_t *out)
{
    if (out == nullptr) {
        return PVS_SRCH_ERR_HEX_NULL;
    }
    if (ch >= '0' && ch <= '9') {
        *out = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
        *out = ch - 'a' + 10;
    } else {
        *out = 0;
    }
    return 0;
}

void pvs_srch_memcpy(void *dst, const void *src, int32_t n)
{
    uint8_t *d = static_cast<uint8_t *>(dst);
    const uint8_t *s = static_cast<const uint8_t *>(src);
    for (int32_t i = 0; i < n; ++i) {
        d[i] = s[i];
    }
}

void pvs_srch_memset(void *dst, int32_t value, int32_t n)
{
    uint8_t *d = static_cast<uint8_t *>(dst);
    for (int32_t i = 0; i < n; ++i) {
        d[i] = static_cast<uint8_t>(value);
    }
}

int32_t pvs_srch_strlen(const uint8_t *s)
{
    return mo_nj_strlen(s);
}

void pvs_srch_strcpy(uint8_t *dst, const uint8_t *src)
{
    mo_nj_strcpy(dst, src);
}

}  // extern "C"
