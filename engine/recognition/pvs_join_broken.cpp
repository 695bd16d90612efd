// Letters of high-contrast type whose hairlines are lost, read again as one box.
#include "pvs_line.h"

namespace {

bool letter_or_digit(uint16_t code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// A piece: at most half the line's highest character wide.
bool narrow_piece(const PVS_CHAR& c, int32_t M)
{
    return c.cand_num > 0 && 2 * c.width <= M;
}

}  // namespace

int32_t pvs_join_broken(PVS_HANDLE* p, const uint8_t* band, int W, int H)
{
    if (!p || !band) return pvs_missing(PVS_M_CORR);
    PVS_STRING* s = &p->line.work;
    if (s->char_num > PVS_CHARS) return pvs_range(PVS_M_CORR);
    const int32_t M = p->line.rcog.max_height;
    if (s->char_num < 2 || M < 8) return 0;
    const int pass = p->line.rcog.unusable ? 1 : 0;
    for (int k = 0; k + 1 < s->char_num; ++k) {
        const PVS_CHAR& a = s->ch[k];
        if (!narrow_piece(a, M)) continue;
        PVS_CHAR best{};
        int best_n = 0;
        int32_t best_score = PVS_SCORE_NONE, worst = pvs_first_score(&a);
        int right = a.x + a.width, top = a.y, bottom = a.y + a.height;
        for (int n = 2; n <= 3 && k + n <= s->char_num; ++n) {
            const PVS_CHAR& b = s->ch[k + n - 1];
            const PVS_CHAR& before = s->ch[k + n - 2];
            // Pieces side by side, at most a quarter of the highest character apart, within one
            // highest character's width together.
            if (!narrow_piece(b, M) || 4 * (b.x - (before.x + before.width)) > M) break;
            right = right > b.x + b.width ? right : b.x + b.width;
            top = top < b.y ? top : b.y;
            bottom = bottom > b.y + b.height ? bottom : b.y + b.height;
            if (right - a.x > M) break;
            worst = worst > pvs_first_score(&b) ? worst : pvs_first_score(&b);
            // Only pieces of which one reads weakly are read together.
            if (worst < PVS_PIECE_WEAK) continue;
            const PVS_BOX box{a.x, top, right - a.x, bottom - top};
            PVS_CHAR whole{};
            // A box the classifier does not take (too tall for it) is no letter.
            if (!pvs_read_band_box(p, &whole, band, W, H, box, pass) || whole.cand_num <= 0) break;
            const uint16_t code = pvs_char_code(&whole, 0);
            const int32_t u = pvs_first_score(&whole);
            if (!letter_or_digit(code) || pvs_latin_bar(code) || u + PVS_PIECE_MARGIN >= worst || u >= best_score)
                continue;
            best = whole;
            best_n = n;
            best_score = u;
        }
        if (best_n == 0) continue;
        // The pieces become one character in the first one's slot.
        pvs_join_slots(s, k, best_n, best);
    }
    return 0;
}

bool pvs_read_band_box(PVS_HANDLE* p, PVS_CHAR* out, const uint8_t* band, int W, int H, const PVS_BOX& box, int pass)
{
    uint8_t* image = pvs_char_image(p);
    if (!image || box.x < 0 || box.y < 0 || box.w < 2 || box.h < 2 || box.x + box.w > W || box.y + box.h > H ||
        static_cast<uint32_t>(box.w * box.h) > PVS_CHAR_IMAGE_BYTES)
        return false;
    for (int r = 0; r < box.h; ++r)
        for (int c = 0; c < box.w; ++c)
            image[r * box.w + c] = band[(box.y + r) * W + box.x + c] == 1 ? 1 : 0;
    return pvs_line_classify(p, out, image, &box, pass) == 0;
}

void pvs_join_slots(PVS_STRING* s, int k, int n, const PVS_CHAR& whole)
{
    PVS_CHAR& into = s->ch[k];
    const int32_t buf = into.buf, cut = into.cut_id;
    into = whole;
    into.buf = buf;
    into.cut_id = cut;
    for (int i = 1; i < n; ++i)
        pvs_drop_slot(s, k + 1);
}
