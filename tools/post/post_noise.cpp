// Typical confusions of the recogniser, added to a card as second candidates.
#include "post_card.h"

namespace postcard {

namespace {

struct Confusion {
    std::uint16_t code, other;
};

// 0/O, 1/l/I, 5/S, 8/B, @/a, ./, , -/一, ロ/口
constexpr Confusion confusions[] = {
    {'0', 'O'}, {'O', '0'},    {'1', 'l'},    {'l', '1'},       {'I', 'l'},       {'5', 'S'},
    {'S', '5'}, {'8', 'B'},    {'B', '8'},    {'@', 'a'},       {'a', '@'},       {'.', ','},
    {',', '.'}, {'-', 0x88EA}, {0x88EA, '-'}, {0x838D, 0x8CFB}, {0x8CFB, 0x838D},
};

void add_noise_chars(std::vector<Char> *text)
{
    for (Char &c : *text) {
        // characters written with their own candidates stay as they are
        if (c.cands.size() != 1) continue;
        for (const Confusion &k : confusions) {
            if (c.cands[0].code != k.code) continue;
            const unsigned score = c.cands[0].score + 30u;
            c.cands.push_back({k.other, static_cast<std::uint16_t>(score > 0xFFFFu ? 0xFFFFu : score)});
            break;
        }
    }
}

}  // namespace

void add_noise(Card *card)
{
    for (Line &l : card->lines) {
        add_noise_chars(&l.text);
        add_noise_chars(&l.text2);
    }
}

}  // namespace postcard
