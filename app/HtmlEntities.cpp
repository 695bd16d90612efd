#include "HtmlEntities.h"

#include <QList>

#include <array>
#include <cstdint>

namespace {

struct Entity {
    const char* name;
    char32_t code;
};

// U+00A0..U+00FF in order.
// clang-format off
constexpr std::array<const char*, 96> kLatin1 = {
    "nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar", "sect",
    "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr",
    "deg", "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot",
    "cedil", "sup1", "ordm", "raquo", "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN", "szlig",
    "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
    "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml",
    "eth", "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide",
    "oslash", "ugrave", "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml"};

// Characters written as named entities by the encoder.
constexpr Entity kSpecial[] = {
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"circ", 710}, {"tilde", 732}, {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201},
    {"zwnj", 8204}, {"zwj", 8205}, {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211},
    {"mdash", 8212}, {"lsquo", 8216}, {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220},
    {"rdquo", 8221}, {"bdquo", 8222}, {"dagger", 8224}, {"Dagger", 8225}, {"permil", 8240},
    {"lsaquo", 8249}, {"rsaquo", 8250}, {"euro", 8364}};

// Symbols, mathematical signs and Greek letters.
constexpr Entity kSymbols[] = {
    {"fnof", 402},
    {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922},
    {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927},
    {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933},
    {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954},
    {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959},
    {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964},
    {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969},
    {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"bull", 8226}, {"hellip", 8230}, {"prime", 8242}, {"Prime", 8243}, {"oline", 8254},
    {"frasl", 8260}, {"weierp", 8472}, {"image", 8465}, {"real", 8476}, {"trade", 8482},
    {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595},
    {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658},
    {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715},
    {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730},
    {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744},
    {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764},
    {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804},
    {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901},
    {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971}, {"lang", 9001},
    {"rang", 9002}, {"loz", 9674}, {"spades", 9824}, {"clubs", 9827}, {"hearts", 9829},
    {"diams", 9830}};
// clang-format on

constexpr int kMaxNameLength = 8;      // longest entity name ("thetasym", "alefsym")
constexpr int kMaxNumericDigits = 10;  // longer references are malformed

bool nameEquals(QStringView name, const char* ascii)
{
    qsizetype i = 0;
    for (; ascii[i] != '\0'; ++i) {
        if (i >= name.size() || name[i].unicode() != static_cast<unsigned char>(ascii[i])) return false;
    }
    return i == name.size();
}

bool xmlAllowed(char32_t c)
{
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF;
}

const char* specialName(char32_t c)
{
    for (const Entity& e : kSpecial) {
        if (e.code == c) return e.name;
    }
    return nullptr;
}

void appendCodePoint(QString& out, char32_t c)
{
    if (c > 0x10FFFF || c == 0 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    out.append(QString::fromUcs4(&c, 1));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Reads the reference starting at text[pos] == '&'. On success appends the character,
// sets consumed and returns true.
bool decodeAt(const QString& text, qsizetype pos, QString& out, qsizetype& consumed)
{
    const qsizetype n = text.size();
    qsizetype i = pos + 1;
    if (i < n && text[i] == u'#') {
        ++i;
        int base = 10;
        if (i < n && (text[i] == u'x' || text[i] == u'X')) {
            base = 16;
            ++i;
        }
        const qsizetype digitsStart = i;
        uint64_t value = 0;
        while (i < n && i - digitsStart < kMaxNumericDigits) {
            const int d = hexValue(text[i]);
            if (d < 0 || d >= base) break;
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
            ++i;
        }
        if (i == digitsStart || i >= n || text[i] != u';') return false;
        appendCodePoint(out, value > 0x10FFFF ? 0xFFFD : static_cast<char32_t>(value));
        consumed = i + 1 - pos;
        return true;
    }
    const qsizetype nameStart = i;
    while (i < n && i - nameStart <= kMaxNameLength && text[i].isLetterOrNumber() && text[i].unicode() < 0x80)
        ++i;
    if (i == nameStart || i >= n || text[i] != u';') return false;
    const char32_t code = HtmlEntities::lookup(QStringView(text).mid(nameStart, i - nameStart));
    if (code == 0) return false;
    appendCodePoint(out, code);
    consumed = i + 1 - pos;
    return true;
}

}  // namespace

char32_t HtmlEntities::lookup(QStringView name)
{
    for (size_t k = 0; k < kLatin1.size(); ++k) {
        if (nameEquals(name, kLatin1[k])) return static_cast<char32_t>(0xA0 + k);
    }
    for (const Entity& e : kSpecial) {
        if (nameEquals(name, e.name)) return e.code;
    }
    for (const Entity& e : kSymbols) {
        if (nameEquals(name, e.name)) return e.code;
    }
    return 0;
}

QString HtmlEntities::encode(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> codes = text.toUcs4();
    for (uint u : codes) {
        const char32_t c = static_cast<char32_t>(u);
        if (!xmlAllowed(c)) continue;
        if (c == 0x0A) {
            out += QLatin1String("&#10;");
        } else if (c == 0x0D) {
            out += QLatin1String("&#13;");
        } else if (const char* name = specialName(c)) {
            out += u'&';
            out += QLatin1String(name);
            out += u';';
        } else {
            out.append(QString::fromUcs4(&c, 1));
        }
    }
    return out;
}

QString HtmlEntities::decode(const QString& text)
{
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        qsizetype consumed = 0;
        if (text[i] == u'&' && decodeAt(text, i, out, consumed)) {
            i += consumed;
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}
