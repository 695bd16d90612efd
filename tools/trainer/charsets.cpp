#include "charsets.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

#include "recognition/pvs_line.h"

namespace vantrel::train {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Converter() { iconv_close(cd_); }
    // Converts; empty on failure.
    std::string run(const std::string& in)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(16, '\0');
        char* src = const_cast<char*>(in.data());
        size_t left = in.size(), room = out.size();
        char* dst = out.data();
        if (iconv(cd_, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return {};
        out.resize(out.size() - room);
        return out;
    }

private:
    iconv_t cd_;
};

std::string utf32(char32_t ch)
{
    std::string s(4, '\0');
    std::memcpy(s.data(), &ch, 4);
    return s;
}

char32_t fromCp932(uint16_t code)
{
    static thread_local Converter conv("UTF-32LE", "CP932");
    std::string in;
    if (code > 0xFF) in.push_back(static_cast<char>(code >> 8));
    in.push_back(static_cast<char>(code & 0xFF));
    const std::string out = conv.run(in);
    if (out.size() != 4) return 0;
    char32_t ch = 0;
    std::memcpy(&ch, out.data(), 4);
    return ch;
}

void addRange(std::vector<ClassDef>& out, uint16_t from, uint16_t to, Kind kind)
{
    for (uint32_t code = from; code <= to; ++code) {
        const uint8_t trail = code & 0xFF;
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
        const char32_t ch = fromCp932(static_cast<uint16_t>(code));
        if (ch == 0) continue;
        out.push_back({ch, static_cast<uint16_t>(code), kind, false});
    }
}

void addText(std::vector<ClassDef>& out, const char32_t* text, Kind kind)
{
    for (const char32_t* p = text; *p; ++p) {
        const uint16_t code = engineCode(*p);
        if (code == 0) throw std::runtime_error("character without a CP932 code: " + toUtf8(*p));
        out.push_back({*p, code, kind, false});
    }
}

const char32_t kSymbols[] = U"、。・゛゜ヽヾゝゞ〃〒※●◎◇◆□■△▲▽▼☆★→←↑↓×÷±≠≦≧∞℃￥§㈱㈲℡№①②③④⑤⑥⑦⑧⑨⑩";
const char32_t kWide[] = U"ー〜…‥「」『』【】〔〕〈〉《》";
const char32_t kLatin1[] = U"ÀÁÂÄÇÈÉÊËÌÍÎÏÑÒÓÔÖÙÚÛÜßàáâäçèéêëìíîïñòóôöùúûüÿ¡¿ªº";

}  // namespace

std::string toUtf8(char32_t ch)
{
    static thread_local Converter conv("UTF-8", "UTF-32LE");
    return conv.run(utf32(ch));
}

uint16_t engineCode(char32_t ch)
{
    if (ch < 0x80) return static_cast<uint16_t>(ch);
    static thread_local Converter conv("CP932", "UTF-32LE");
    const std::string out = conv.run(utf32(ch));
    if (out.size() != 2) {
        // Latin-1 letters outside CP932 keep their byte.
        return ch >= 0xA0 && ch <= 0xFF ? static_cast<uint16_t>(ch) : 0;
    }
    return static_cast<uint16_t>((static_cast<uint8_t>(out[0]) << 8) | static_cast<uint8_t>(out[1]));
}

bool isJapanese(Kind k)
{
    return k == Kind::Kana || k == Kind::Kanji1 || k == Kind::Kanji2 || k == Kind::Symbol || k == Kind::Wide;
}

const char* ligatureLetters(const ClassDef& c)
{
    return c.kind == Kind::Ligature ? pvs_ligature_letters(c.code) : nullptr;
}

std::vector<ClassDef> allClasses(bool level2, bool quick)
{
    std::vector<ClassDef> out;
    for (char32_t c = 0x21; c <= 0x7E; ++c) {
        Kind k = Kind::Punct;
        if ((c >= '0' && c <= '9') || c == '-') k = Kind::Digit;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) k = Kind::Letter;
        if (quick && !(k == Kind::Digit || c == 'o' || c == 'O' || c == 'c' || c == 'C' || c == 'x' || c == 'X'))
            continue;
        out.push_back({c, static_cast<uint16_t>(c), k, false});
    }
    if (quick) {
        addText(out, U"あいうアイウァ", Kind::Kana);
        addText(out, U"日本人山川", Kind::Kanji1);
        addText(out, U"ー「", Kind::Wide);
    } else {
        addText(out, kLatin1, Kind::Latin1);
        addRange(out, 0x829F, 0x82F1, Kind::Kana);
        addRange(out, 0x8340, 0x8396, Kind::Kana);
        addText(out, U"々〆〇", Kind::Kana);
        addRange(out, 0x889F, 0x9872, Kind::Kanji1);
        if (level2) addRange(out, 0x989F, 0xEAA4, Kind::Kanji2);
        addText(out, kSymbols, Kind::Symbol);
        addText(out, kWide, Kind::Wide);
    }
    // Italic designs of the Latin classes.
    const size_t upright = out.size();
    for (size_t i = 0; i < upright; ++i) {
        const Kind k = out[i].kind;
        if (k == Kind::Digit || k == Kind::Letter || k == Kind::Punct || k == Kind::Latin1) {
            ClassDef c = out[i];
            c.italic = true;
            out.push_back(c);
        }
    }
    // Vertical forms: the characters whose shape changes in vertical writing and the turned ASCII
    // marks, after every other class so that a code names its horizontal class first.
    const size_t plain = out.size();
    for (size_t i = 0; i < plain; ++i) {
        const ClassDef& d = out[i];
        const bool turned =
            !d.italic && d.ch < 0x80 && std::u32string_view(kTurnedAscii).find(d.ch) != std::u32string_view::npos;
        if (d.kind != Kind::Wide && !turned) continue;
        ClassDef c = d;
        c.vertical = true;
        out.push_back(c);
    }
    // Ligatures of upright Latin faces, last; their characters are private-use stand-ins that no
    // face maps.
    if (!quick)
        for (uint16_t k = 0; k < PVS_LIGATURE_COUNT; ++k)
            out.push_back({static_cast<char32_t>(0xF0000 + k), static_cast<uint16_t>(PVS_LIGATURE_FIRST + k),
                           Kind::Ligature, false});
    return out;
}

uint16_t attributeWord(const ClassDef& c, bool wide)
{
    constexpr uint16_t TALL = 0x0001, SMALL = 0x0002, BASE = 0x0004, DESC = 0x0008, FULL = 0x0100;
    if (isJapanese(c.kind)) return wide ? FULL : 0;
    const char32_t ch = c.ch;
    if (c.kind == Kind::Ligature) return TALL | BASE;
    if (c.kind == Kind::Latin1) {
        if (ch == U'ß') return TALL | BASE;
        if (ch == U'ÿ') return DESC;
        if (ch == U'ç' || ch == U'Ç' || ch == U'¡' || ch == U'¿' || ch == U'ª' || ch == U'º') return 0;
        return BASE;
    }
    if (ch == 'Q') return DESC;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return TALL | BASE;
    if (std::strchr("bdfhkl", static_cast<int>(ch))) return TALL | BASE;
    if (std::strchr("acemnorsuvwxz", static_cast<int>(ch))) return SMALL | BASE;
    if (std::strchr("it.:!?", static_cast<int>(ch))) return BASE;
    if (std::strchr("gjpqy()[]{}|,;", static_cast<int>(ch))) return DESC;
    return 0;
}

Placement place(DicId dic, const ClassDef& c)
{
    const bool jp = isJapanese(c.kind);
    if (c.vertical) {
        // Only the Japanese-English dictionary reads vertical lines.
        if (dic != DicId::BigJe) return {};
        return {22, static_cast<uint16_t>(jp ? 0x0001 : 0x0008)};
    }
    const int italic = c.italic ? 8 : 0;
    int latinGroup = -1;
    switch (c.kind) {
    case Kind::Digit:
        latinGroup = 1;
        break;
    case Kind::Letter:
    case Kind::Ligature:
        latinGroup = 2;
        break;
    case Kind::Punct:
        latinGroup = 3;
        break;
    case Kind::Latin1:
        latinGroup = 5;
        break;
    default:
        break;
    }
    int jpGroup = -1;
    switch (c.kind) {
    case Kind::Kana:
        jpGroup = 16;
        break;
    case Kind::Kanji1:
        jpGroup = 17;
        break;
    case Kind::Kanji2:
        jpGroup = 18;
        break;
    case Kind::Symbol:
        jpGroup = 19;
        break;
    case Kind::Wide:
        jpGroup = 21;
        break;
    default:
        break;
    }
    const bool letterLike = c.kind == Kind::Letter || (c.kind == Kind::Digit && c.ch != '-');
    const uint16_t asciiBits = letterLike ? 0x0004 : 0x0008;
    switch (dic) {
    case DicId::Latin: {
        if (jp) return {};
        if (c.kind == Kind::Ligature) return {latinGroup, 0x000C};
        if (c.kind != Kind::Latin1) return {latinGroup + italic, 0x000C};
        static const char32_t de[] = U"ÄÖÜäöüß", fr[] = U"ÀÂÇÈÉÊËÎÏÔÙÛÜàâçèéêëîïôùûüÿ", it[] = U"ÀÈÉÌÍÎÒÓÙÚàèéìíîòóùú",
                              es[] = U"ÁÉÍÑÓÚÜáéíñóúü¡¿ªº";
        auto has = [&](const char32_t* s) { return std::u32string_view(s).find(c.ch) != std::u32string_view::npos; };
        const uint16_t bits = static_cast<uint16_t>((has(de) ? 0x10 : 0) | (has(fr) ? 0x20 : 0) | (has(it) ? 0x40 : 0) |
                                                    (has(es) ? 0x80 : 0));
        return {latinGroup + italic, bits};
    }
    case DicId::CardJp: {
        // The Latin dictionary alone reads ligatures.
        if (c.kind == Kind::Ligature) return {};
        if (jp)
            return {jpGroup,
                    static_cast<uint16_t>(0x0001 | (c.kind == Kind::Symbol || c.kind == Kind::Wide ? 0x2000 : 0x0400))};
        if (c.kind == Kind::Latin1) return {};
        uint16_t bits = static_cast<uint16_t>(asciiBits | (letterLike ? 0x0100 : 0x0200));
        if (c.kind == Kind::Digit) bits |= 0x1000;
        return {latinGroup + italic, bits};
    }
    case DicId::BigJe: {
        if (jp) return {jpGroup, 0x0001};
        if (c.kind == Kind::Latin1 || c.kind == Kind::Ligature || c.italic) return {};
        return {latinGroup, asciiBits};
    }
    }
    return {};
}

std::vector<PresetMasks> presetsReading(DicId dic)
{
    switch (dic) {
    case DicId::Latin:
        return {{"Latin cards", 0x2f, 0x2f00, 0, 0xff0e},
                {"German", 0x2f, 0x2f00, 0, 0xff1e},
                {"French", 0x2f, 0x2f00, 0, 0xff2e},
                {"Italian", 0x2f, 0x2f00, 0, 0xff4e},
                {"Spanish", 0x2f, 0x2f00, 0, 0xff8e}};
    case DicId::CardJp:
        return {{"Japanese cards", 0x2f002f, 0x2f00, 0, 0x3700}, {"postal digits", 0x2, 0x200, 0x2, 0x1000}};
    case DicId::BigJe:
        return {{"detection and second pass", 0x2f000f, 0, 0x4f000f, 0xff0f},
                {"direction and card type", 0x2f000e, 0, 0x4f000e, 0xff0d}};
    }
    return {};
}

const char* dicFileName(DicId dic)
{
    switch (dic) {
    case DicId::Latin:
        return "pvsdicbig_l.dic";
    case DicId::CardJp:
        return "pvsdicbig_card_jp.dic";
    case DicId::BigJe:
        return "pvsdicbigje.dic";
    }
    return "";
}

const char* dicIdBytes(DicId dic)
{
    switch (dic) {
    case DicId::Latin:
        return "PLT1";
    case DicId::CardJp:
        return "PJC1";
    case DicId::BigJe:
        return "PJE1";
    }
    return "";
}

}  // namespace vantrel::train
