/*
 * Generates and renders held-out business cards for three groups: Japanese horizontal, Japanese
 * vertical and Latin. A per-card Rng draws a person from fixed tables. A layout function places
 * each printed line through Setter, which picks a face holding every glyph and shrinks the size
 * until the line fits, then stores the truth in card.fields with numbers reduced to digits.
 * makeUnseenCard sizes the page and runs the layout; renderUnseenCard picks the face by index,
 * derives the seed, rebuilds the degradation and renders. Card content follows the order of Rng
 * draws, so reordering them changes every card for a given seed.
 */
#include "unseen_cards.h"

#include "render/rng.h"

#include <algorithm>

namespace vantrel::road {

using namespace render;

namespace {

// Pairs a kanji spelling with a romanised one, so mail local parts and domains agree with the
// printed name and company.
struct Roman {
    const char *kanji;
    const char *roman;
};
const Roman kFamily[] = {
    {"木村", "kimura"},   {"長谷川", "hasegawa"}, {"西田", "nishida"},   {"村上", "murakami"}, {"平野", "hirano"},
    {"宮崎", "miyazaki"}, {"斎藤", "saito"},      {"小林", "kobayashi"}, {"原田", "harada"},   {"吉岡", "yoshioka"},
};
const Roman kGiven[] = {
    {"智子", "tomoko"}, {"浩二", "koji"}, {"由紀", "yuki"}, {"翔太", "shota"}, {"恵美", "emi"},
    {"直樹", "naoki"},  {"美穂", "miho"}, {"亮", "ryo"},    {"彩花", "ayaka"}, {"誠", "makoto"},
};
const Roman kJpCompany[] = {
    {"カエデ", "kaede"},      {"ミナト", "minato"},     {"アサヒナ", "asahina"},
    {"コトブキ", "kotobuki"}, {"ユキワリ", "yukiwari"}, {"ハヤテ", "hayate"},
};
const char *const kJpKind[] = {"工業", "建設", "薬品", "情報システム", "興産", "製作所"};
const char *const kJpForm[] = {"株式会社", "有限会社"};
const char *const kJpDomainTail[] = {".co.jp", ".ne.jp", ".or.jp", ".ac.jp", ".jp", ".com", ".net"};
const char *const kJpDepartment[] = {"営業本部", "情報システム部", "人事部 採用課", "製造部 生産管理課",
                                     "広報室",   "技術開発部",     "経理部",        "国際事業部"};
const char *const kJpTitle[] = {"課長", "部長", "係長", "主査", "取締役", "課長代理", "専務取締役", "研究員"};
// zip is the first three digits of a postal code, completed later with four random ones. dial is
// the area code, and its length sets the exchange length.
struct Place {
    const char *zip;
    const char *area;
    const char *town;
    const char *dial;
};
const Place kPlaces[] = {
    {"150", "東京都渋谷区", "神南", "03"},          {"330", "埼玉県さいたま市大宮区", "桜木町", "048"},
    {"604", "京都府京都市中京区", "烏丸通", "075"}, {"730", "広島県広島市中区", "紙屋町", "082"},
    {"920", "石川県金沢市", "広坂", "076"},         {"650", "兵庫県神戸市中央区", "三宮町", "078"},
};
// The empty label prints a bare address; the label never enters the E-MAIL truth.
const char *const kJpMailLabel[] = {"E-mail: ", "E-mail ", "Email: ", "Mail: ", ""};
// Indexed by digit value, so kKanjiDigit[c - '0'] spells one digit.
const char *const kKanjiDigit[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Latin names and words rich in f, i, l and t, where faces put ligatures.
const char *const kFirst[] = {"Lucas",   "Lena",   "Isabel", "Felix",  "Clifford",
                              "Griffin", "Imogen", "Olaf",   "Linnea", "Tiffany"};
const char *const kLast[] = {"Hoffmann", "Fairfield",   "Ilves",      "Duffy",    "Lindgren",
                             "Oyelaran", "Castiglione", "Whitcliffe", "Rafferty", "Sefton"};
struct Company {
    const char *name;
    const char *domain;
};
const Company kLatinCompany[] = {
    {"Afterglow Outfitters", "afterglow-outfitters"},
    {"Clifftop Financial", "clifftop"},
    {"Silverleaf Software", "silverleaf-software"},
    {"Lightfield Optics", "lightfield"},
    {"Oakshaft Engineering", "oakshaft"},
    {"Fernhill Staffing", "fernhill"},
};
const char *const kLatinForm[] = {"Inc.", "Ltd", "LLC", "Co."};
const char *const kLatinTld[] = {".com", ".net", ".org", ".co.uk", ".io"};
const char *const kLatinTitle[] = {"President",      "Chief Financial Officer", "Office Manager",
                                   "Staff Engineer", "Vice President",          "Director",
                                   "Lead Scientist", "Field Service Manager"};
const char *const kLatinDepartment[] = {"Customer Support",          "Financial Planning", "Software Development",
                                        "Human Resources",           "Field Operations",   "Marketing Department",
                                        "Quality Assurance Division"};
const char *const kStreet[] = {"Clifton Street", "Fairfax Avenue", "Ledford Road", "Whitfield Lane", "Riffle Court"};
const char *const kCity[] = {"Oakland, CA 94612", "Leeds LS2 7HF", "Boston, MA 02110", "Cardiff CF10 1FT",
                             "Austin, TX 78701"};

// Builds n decimal digits, each drawn with one rng.below(10) call, so the Rng advances n times.
std::string digits(Rng &rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(char('0' + rng.below(10)));
    return s;
}

// Keeps ASCII digits, and '+' when asked: "03-1234-5678" gives "0312345678", and "+1 415 555 0123"
// with keepPlus gives "+14155550123".
std::string onlyDigits(const std::string &s, bool keepPlus)
{
    std::string out;
    for (char c : s)
        if ((c >= '0' && c <= '9') || (keepPlus && c == '+')) out.push_back(c);
    return out;
}

// ASCII-only lower case, used for mail local parts.
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Spells digits as kanji and hyphens as ー, so "150-1234" becomes "一五〇ー一二三四". Bytes of multibyte
// UTF-8 text are never '0'..'9' or '-', so kanji in an address pass through unchanged.
std::string kanjiDigits(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            out += kKanjiDigit[c - '0'];
        else if (c == '-')
            out += "ー";
        else
            out.push_back(c);
    }
    return out;
}

// Full-width digits and hyphens (a vertical telephone number set upright).
std::string fullWidth(const std::string &s)
{
    // Called only on telephone numbers, which hold ASCII digits and hyphens. Digits map to U+FF10
    // onward and the hyphen maps to the full-width hyphen-minus.
    std::u32string out;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            out.push_back(U'０' + static_cast<char32_t>(c - '0'));
        else if (c == '-')
            out.push_back(U'－');
        else
            out.push_back(static_cast<char32_t>(static_cast<unsigned char>(c)));
    }
    return toUtf8(out);
}

// How a line's anchor relates to its text, measured along the line: Left starts there, Right ends
// there, Centre is the midpoint.
enum class Align { Left, Right, Centre };

// Places lines in the card's face, each fitted to its room.
struct Setter {
    // Shared with the caller; every face lookup and measurement goes through it.
    FontSet &fonts;
    // The card's own face, tried before any fallback.
    std::string font;
    // Callers here pass the group's whole face list, which includes font itself.
    const std::vector<std::string> &fallbacks;
    // The card being filled: add appends to card.pageSpec.lines, and the layouts set card.fields
    // through it.
    Card &card;
    // Multiplies every requested size; makeUnseenCard passes 1.0.
    double scale;
    // Message for the first line add could not set.
    std::string error;

    // The card's face, or the first fallback that has every character of the line.
    std::string faceFor(const std::string &text)
    {
        // Spaces, both ASCII and ideographic, are exempt from the glyph check. Faces that
        // fonts.get cannot open are passed over, and an empty id means no face fits.
        const std::u32string u = fromUtf8(text);
        std::vector<std::string> order{font};
        order.insert(order.end(), fallbacks.begin(), fallbacks.end());
        for (const std::string &id : order) {
            Font *f = fonts.get(id, nullptr);
            if (f != nullptr && std::all_of(u.begin(), u.end(),
                                            [&](char32_t c) { return c == U' ' || c == U'\u3000' || f->hasGlyph(c); }))
                return id;
        }
        return {};
    }

    // Sets one line. It chooses the face, scales the size, measures the line along its advance
    // direction and shrinks it to fit room, then appends a LineSpec anchored according to align.
    // It returns false, leaving error set, only when no face has the line's glyphs.
    bool add(const std::string &text, const std::string &field, double x, double y, int size, double room,
             Direction dir = Direction::Horizontal, Align align = Align::Left, bool sideways = false,
             std::vector<std::string> features = {})
    {
        const std::string id = faceFor(text);
        if (id.empty()) {
            error = "no unseen face can set: " + text;
            return false;
        }
        // id came from faceFor, which returns only ids that fonts.get resolved.
        Font &f = *fonts.get(id, nullptr);
        // Sizes never go below 12 pixels, before or after fitting.
        size = std::max(12, static_cast<int>(size * scale));
        // A sideways line is shaped as horizontal text and turned into the column, so its length
        // is its width even on a vertical line.
        const Direction shaped = sideways ? Direction::Horizontal : dir;
        auto length = [&] {
            const RenderedLine l = f.renderLine(fromUtf8(text), size, shaped, features);
            return shaped == Direction::Vertical ? l.layoutBox.height : l.layoutBox.width;
        };
        double len = length();
        // Rescales by room / length and measures again; for example, size 46, room 1344 and length
        // 1500 give int(46 × 1344 / 1500) = 41. The loop stops once the line fits, at size 12, or
        // after 20 rounds, and a line that is still too long is kept.
        for (int i = 0; i < 20 && len > room && size > 12; ++i) {
            size = std::max(12, static_cast<int>(size * room / len));
            len = length();
        }
        LineSpec l;
        l.text = text;
        l.font = id;
        l.pixelSize = size;
        l.direction = dir;
        l.sideways = sideways;
        l.field = field;
        l.features = std::move(features);
        // Uses the final length. Vertical lines shift up along y, so the name centred at H/2 has
        // its middle there.
        const double shift = align == Align::Right ? len : (align == Align::Centre ? len / 2.0 : 0.0);
        l.position = dir == Direction::Vertical ? cv::Point2d(x, y - shift) : cv::Point2d(x - shift, y);
        card.pageSpec.lines.push_back(l);
        return true;
    }
};

// OpenType standard and contextual ligatures, requested on every Latin line.
const std::vector<std::string> kLigatures = {"liga=1", "clig=1"};

// Values as printed on a Japanese card; mailLabel is printed only before the address.
struct JapanesePerson {
    std::string name, company, dept, title, zip, address, tel, fax, email, url, mailLabel;
};

JapanesePerson japanesePerson(Rng &rng)
{
    JapanesePerson p;
    const Roman &fam = rng.pick(kFamily);
    const Roman &giv = rng.pick(kGiven);
    const Roman &co = rng.pick(kJpCompany);
    const std::string kind = rng.pick(kJpKind);
    const std::string form = rng.pick(kJpForm);
    p.name = std::string(fam.kanji) + giv.kanji;
    // Puts the legal form before or after the name: for example 株式会社カエデ工業 or カエデ工業株式会社.
    p.company = rng.below(2) ? form + co.kanji + kind : std::string(co.kanji) + kind + form;
    p.dept = rng.pick(kJpDepartment);
    p.title = rng.pick(kJpTitle);
    const Place &place = rng.pick(kPlaces);
    // For example "150-" followed by four random digits.
    p.zip = std::string(place.zip) + "-" + digits(rng, 4);
    p.address = std::string(place.area) + place.town + std::to_string(1 + rng.below(9)) + "-" +
                std::to_string(1 + rng.below(30)) + "-" + std::to_string(1 + rng.below(20));
    const std::string area = place.dial;
    // A two-digit area code takes a four-digit exchange and a three-digit code takes a three-digit
    // one, so every number has ten digits: 03-xxxx-xxxx or 048-xxx-xxxx.
    const std::string exchange = area.size() == 2 ? digits(rng, 4) : digits(rng, 3);
    p.tel = area + "-" + exchange + "-" + digits(rng, 4);
    // The fax shares area code and exchange with the telephone; only the last four digits are
    // drawn again.
    p.fax = area + "-" + exchange + "-" + digits(rng, 4);
    // Local parts with dots, underscores, hyphens and digits; domains under second-level names.
    const std::string g = giv.roman, f = fam.roman;
    std::string local;
    // For tomoko kimura this gives tomoko.kimura, tomoko_kimura, t-kimura, kimura followed by a
    // number, or info_kimu / info-kimu.
    switch (rng.below(5)) {
    case 0:
        local = g + "." + f;
        break;
    case 1:
        local = g + "_" + f;
        break;
    case 2:
        local = g.substr(0, 1) + "-" + f;
        break;
    case 3:
        local = f + std::to_string(1 + rng.below(19));
        break;
    default:
        local = "info" + std::string(rng.below(2) ? "_" : "-") + f.substr(0, 4);
        break;
    }
    // For example kaede or kaede-group; the mail address and the web address share this domain.
    const std::string host = std::string(co.roman) + (rng.below(2) ? "-group" : "");
    const std::string domain = host + rng.pick(kJpDomainTail);
    p.email = local + "@" + domain;
    switch (rng.below(3)) {
    case 0:
        p.url = "https://www." + domain + "/";
        break;
    case 1:
        p.url = "www." + domain;
        break;
    default:
        p.url = "http://www." + domain + "/recruit/";
        break;
    }
    p.mailLabel = rng.pick(kJpMailLabel);
    return p;
}

// The field values of the card (a vertical card prints no fax number).
std::vector<std::pair<std::string, std::string>> japaneseFields(const JapanesePerson &p, bool fax)
{
    // The truth keeps the ASCII form of the address and numbers even where vertical cards print
    // kanji or full-width digits. Postal code and numbers drop their hyphens, so 150-1234 becomes
    // 1501234.
    std::vector<std::pair<std::string, std::string>> fields = {{"COMPANY", p.company},
                                                               {"DEPARTMENT", p.dept},
                                                               {"TITLE", p.title},
                                                               {"NAME", p.name},
                                                               {"ZIPCODE", onlyDigits(p.zip, false)},
                                                               {"ADDRESS", p.address},
                                                               {"TEL", onlyDigits(p.tel, false)}};
    if (fax) fields.push_back({"FAX", onlyDigits(p.fax, false)});
    fields.push_back({"E-MAIL", p.email});
    fields.push_back({"URL", p.url});
    return fields;
}

// Lines are chained with &&, so the first line no face can set stops the rest and s.error names
// it; the fields are assigned either way.
bool japaneseHorizontal(Rng &rng, Setter &s, double W, double H, std::string *variant)
{
    const JapanesePerson p = japanesePerson(rng);
    // On the 1600-wide page the left edge is 128 and the room is 1344 pixels.
    const double left = 0.08 * W, room = 0.84 * W;
    // Company at the top right, the name on the left with department and title on lines of
    // their own under it, then postal code, address, numbers, mail and web on separate lines.
    bool ok = s.add(p.company, "COMPANY", 0.93 * W, 0.07 * H, 46, room, Direction::Horizontal, Align::Right);
    ok = ok && s.add(p.name, "NAME", left, 0.22 * H, 92, room);
    ok = ok && s.add(p.dept, "DEPARTMENT", left, 0.38 * H, 32, room);
    ok = ok && s.add(p.title, "TITLE", left, 0.44 * H, 32, room);
    ok = ok && s.add("〒" + p.zip, "ZIPCODE", left, 0.58 * H, 30, room);
    ok = ok && s.add(p.address, "ADDRESS", left, 0.64 * H, 30, room);
    // TEL and FAX share one row, each given 0.4 W: TEL from the left edge, FAX from 0.52 W.
    ok = ok && s.add("TEL " + p.tel, "TEL", left, 0.70 * H, 30, 0.4 * W);
    ok = ok && s.add("FAX " + p.fax, "FAX", 0.52 * W, 0.70 * H, 30, 0.4 * W);
    ok = ok && s.add(p.mailLabel + p.email, "E-MAIL", left, 0.78 * H, 32, room);
    ok = ok && s.add(p.url, "URL", left, 0.85 * H, 32, room);
    s.card.fields = japaneseFields(p, true);
    *variant = "across";
    return ok;
}

// Standing (tall) or across (wide) pages; vertical forms, or dashes left upright on the
// telephone line; every fourth card light on dark.
bool japaneseVertical(Rng &rng, Setter &s, double W, double H, int index, std::string *variant)
{
    const JapanesePerson p = japanesePerson(rng);
    // Index 0 is standing with vertical dashes, 1 across with vertical dashes, 2 standing with
    // upright dashes, and 3 across with upright dashes and light on dark.
    const bool standing = index % 2 == 0;
    const bool upright = (index / 2) % 2 == 1;
    const double top = 0.07 * H, room = 0.86 * H;
    // Column pitch is 960 / 11 ≈ 87 pixels on a standing page and 1600 / 16 = 100 across. Columns
    // run right to left from right, and the contact columns are counted from the left edge.
    const double col = W / (standing ? 11.0 : 16.0);
    const double right = W - 1.4 * col;
    const Direction V = Direction::Vertical;
    const std::string tel = upright ? fullWidth(p.tel) : kanjiDigits(p.tel);
    bool ok = s.add(p.company, "COMPANY", right, top, 44, room, V);
    ok = ok && s.add(p.dept, "DEPARTMENT", right - 1.1 * col, top, 30, room, V);
    ok = ok && s.add(p.title, "TITLE", right - 1.9 * col, top, 30, room, V);
    ok = ok && s.add(p.name, "NAME", right - (standing ? 3.6 : 3.8) * col, H / 2.0, 88, room, V, Align::Centre);
    ok = ok && s.add("〒" + kanjiDigits(p.zip), "ZIPCODE", 4.4 * col, top, 28, room, V);
    ok = ok && s.add(kanjiDigits(p.address), "ADDRESS", 3.6 * col, top, 28, room, V);
    // vert=0 turns off vertical alternates, keeping the full-width dashes of an upright number as
    // set.
    ok = ok && s.add("電話　" + tel, "TEL", 2.7 * col, top, 28, room, V, Align::Left, false,
                     upright ? std::vector<std::string>{"vert=0"} : std::vector<std::string>{});
    // Mail and web addresses run sideways in their columns.
    ok = ok && s.add(p.email, "E-MAIL", 1.7 * col, top, 26, room, V, Align::Left, true);
    ok = ok && s.add(p.url, "URL", 0.8 * col, top, 26, room, V, Align::Left, true);
    s.card.fields = japaneseFields(p, false);
    const bool dark = index % 4 == 3;
    // makeUnseenCard keeps this flag, and renderUnseenCard carries it across its rebuilt
    // degradation.
    s.card.pageSpec.degradation.invert = dark;
    *variant = std::string(standing ? "standing" : "across") + (upright ? " upright-dashes" : " vert") +
               (dark ? " light-on-dark" : "");
    return ok;
}

bool latin(Rng &rng, Setter &s, double W, double H, std::string *variant)
{
    const std::string first = rng.pick(kFirst);
    const std::string last = rng.pick(kLast);
    const std::string name = first + " " + last;
    const Company &co = rng.pick(kLatinCompany);
    const std::string company = std::string(co.name) + " " + rng.pick(kLatinForm);
    const std::string title = rng.pick(kLatinTitle);
    const std::string dept = rng.pick(kLatinDepartment);
    const std::string street = std::to_string(1 + rng.below(2400)) + " " + rng.pick(kStreet);
    const std::string city = rng.pick(kCity);
    // Both prefixes end in 0, so three more digits complete the number, for example +1 415 555
    // 0123.
    const std::string dial = rng.below(2) ? "+1 415 555 0" : "+44 20 7946 0";
    const std::string tel = dial + digits(rng, 3);
    const std::string fax = dial + digits(rng, 3);
    const std::string tld = rng.pick(kLatinTld);
    std::string local;
    switch (rng.below(4)) {
    case 0:
        local = lower(first) + "." + lower(last);
        break;
    case 1:
        local = lower(first.substr(0, 1)) + "." + lower(last);
        break;
    case 2:
        local = lower(first) + "_" + lower(last);
        break;
    default:
        // For example, Lucas Hoffmann gives lucash followed by a number.
        local = lower(first) + lower(last.substr(0, 1)) + std::to_string(1 + rng.below(9));
        break;
    }
    // When the draw is 0 the mail domain gains "mail.", so it can differ from the web address.
    const std::string domain = (rng.below(3) == 0 ? "mail." : "") + std::string(co.domain) + tld;
    const std::string email = local + "@" + domain;
    const std::string url =
        rng.below(2) ? "www." + std::string(co.domain) + tld : "https://" + std::string(co.domain) + tld + "/contact";
    const bool labelled = rng.below(3) == 0;
    const double left = 0.07 * W;
    // The name at the top, the title and the department on two lines under it, the company
    // at the top right, contacts in two columns and the long addresses across the foot.
    bool ok = s.add(name, "NAME", left, 0.12 * H, 68, 0.5 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    ok =
        ok && s.add(title, "TITLE", left, 0.26 * H, 36, 0.5 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    ok = ok &&
         s.add(dept, "DEPARTMENT", left, 0.32 * H, 36, 0.5 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    ok = ok && s.add(company, "COMPANY", 0.94 * W, 0.06 * H, 44, 0.36 * W, Direction::Horizontal, Align::Right, false,
                     kLigatures);
    ok = ok &&
         s.add(street, "ADDRESS", left, 0.52 * H, 32, 0.42 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    // The city line has no field of its own; it is scored as the tail of ADDRESS, which is the
    // street, a space and the city.
    ok = ok && s.add(city, "", left, 0.58 * H, 32, 0.42 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    ok = ok && s.add("Phone " + tel, "TEL", 0.54 * W, 0.52 * H, 32, 0.4 * W, Direction::Horizontal, Align::Left, false,
                     kLigatures);
    ok = ok && s.add("Fax " + fax, "FAX", 0.54 * W, 0.58 * H, 32, 0.4 * W, Direction::Horizontal, Align::Left, false,
                     kLigatures);
    ok = ok && s.add((labelled ? "E-mail: " : "") + email, "E-MAIL", left, 0.74 * H, 34, 0.86 * W,
                     Direction::Horizontal, Align::Left, false, kLigatures);
    ok = ok && s.add(url, "URL", left, 0.82 * H, 34, 0.86 * W, Direction::Horizontal, Align::Left, false, kLigatures);
    // Latin numbers keep their '+' in the truth, unlike Japanese ones.
    s.card.fields = {{"COMPANY", company},
                     {"NAME", name},
                     {"TITLE", title},
                     {"DEPARTMENT", dept},
                     {"ADDRESS", street + " " + city},
                     {"TEL", onlyDigits(tel, true)},
                     {"FAX", onlyDigits(fax, true)},
                     {"E-MAIL", email},
                     {"URL", url}};
    *variant = labelled ? "ligatures labelled" : "ligatures";
    return ok;
}

}  // namespace

// Both Japanese groups share one face list; SetIsFixedAndComplete requires every face to be
// registered for unseen use.
std::vector<std::string> unseenFaces(UnseenGroup group)
{
    if (group == UnseenGroup::Latin)
        return {"noto-serif-display", "mplus-code-latin", "liberation-mono", "noto-sans-display-bold"};
    return {"mplus1-light", "mplus2-medium", "migu-1c", "mplus2-black"};
}

bool makeUnseenCard(UnseenGroup group, int index, uint64_t seed, const std::string &font,
                    const std::vector<std::string> &fallbacks, FontSet &fonts, Card *card, std::string *variant,
                    std::string *error)
{
    // One Rng per card. The layout draws from it in a fixed order, and the degradation seed is
    // drawn last.
    Rng rng(seed);
    Card out;
    // Only even-indexed vertical cards are standing, 960 × 1600; all others are 1600 × 960.
    const bool tall = group == UnseenGroup::JapaneseVertical && index % 2 == 0;
    out.pageSpec.width = tall ? 960 : 1600;
    out.pageSpec.height = tall ? 1600 : 960;
    out.pageSpec.background = 238;
    Setter s{fonts, font, fallbacks, out, 1.0, {}};
    const double W = out.pageSpec.width, H = out.pageSpec.height;
    bool ok = false;
    switch (group) {
    case UnseenGroup::JapaneseHorizontal:
        ok = japaneseHorizontal(rng, s, W, H, variant);
        break;
    case UnseenGroup::JapaneseVertical:
        ok = japaneseVertical(rng, s, W, H, index, variant);
        break;
    case UnseenGroup::Latin:
        ok = latin(rng, s, W, H, variant);
        break;
    }
    // On failure *card is left untouched, and error is written only when given.
    if (!ok) {
        if (error) *error = s.error;
        return false;
    }
    // Drawn after every content draw, so it follows from the seed; renderUnseenCard replaces it.
    out.pageSpec.degradation.seed = rng.next();
    *card = std::move(out);
    return true;
}

// The group's faces that fonts can open, in unseenFaces order.
std::vector<std::string> openedUnseenFaces(UnseenGroup group, FontSet &fonts)
{
    std::vector<std::string> faces;
    for (const std::string &f : unseenFaces(group))
        if (fonts.get(f, nullptr) != nullptr) faces.push_back(f);
    return faces;
}

// faces must be non-empty, since the face is chosen by index modulo its size; with four faces,
// card 5 uses faces[1].
bool renderUnseenCard(UnseenGroup group, int index, bool photo, const std::vector<std::string> &faces, FontSet &fonts,
                      Card *card, Page *page, std::string *face, std::string *variant, std::string *error,
                      uint64_t seedBase)
{
    *face = faces[static_cast<size_t>(index) % faces.size()];
    // Cards are 977 apart in seed and photo-like ones 13 further on, so photo-like card 2 draws
    // from seedBase + 1967.
    const uint64_t seed = seedBase + 977 * static_cast<uint64_t>(index) + (photo ? 13 : 0);
    if (!makeUnseenCard(group, index, seed, *face, faces, fonts, card, variant, error)) return false;
    Degradation &d = card->pageSpec.degradation;
    // Saved because the degradation is rebuilt below.
    const bool invert = d.invert;
    // Clean cards get only the seed and the invert flag on a default degradation.
    d = Degradation{};
    d.seed = seed;
    if (photo) {
        d = photoDegradation(seed, 1.5, 0.0);
        d.margin = 36;
        // surround steps through 50, 62, 74, 86, 98 with index % 5. keystone takes -0.018, -0.006,
        // 0.006, 0.018 with index % 4, and keystoneSide takes 0, 0.008, 0.016 with index % 3.
        d.surround = 50 + 12 * (index % 5);
        d.keystone = 0.012 * (index % 4) - 0.018;
        d.keystoneSide = 0.008 * (index % 3);
    }
    d.invert = invert;
    // Renders into *page; when renderPage fails, it leaves the message in error.
    return renderPage(card->pageSpec, fonts, page, error);
}

}  // namespace vantrel::road
