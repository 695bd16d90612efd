#include "render/card.h"

#include "render/rng.h"

#include <algorithm>
#include <cmath>

namespace vantrel::render {

namespace {

struct JpName {
    const char* kanji;
    const char* roman;
};

const JpName kFamily[] = {
    {"高橋", "Takahashi"}, {"佐々木", "Sasaki"}, {"中村", "Nakamura"},  {"小野寺", "Onodera"},
    {"石川", "Ishikawa"},  {"森田", "Morita"},   {"上田", "Ueda"},      {"藤井", "Fujii"},
    {"渡辺", "Watanabe"},  {"青木", "Aoki"},     {"松本", "Matsumoto"}, {"岡村", "Okamura"},
};
const JpName kGiven[] = {
    {"美咲", "Misaki"},  {"健一", "Kenichi"},  {"さくら", "Sakura"}, {"葵", "Aoi"},
    {"陽介", "Yosuke"},  {"修平", "Shuhei"},   {"玲奈", "Reina"},    {"ひかり", "Hikari"},
    {"大輔", "Daisuke"}, {"真由美", "Mayumi"}, {"拓也", "Takuya"},   {"千尋", "Chihiro"},
};
struct JpCompany {
    const char* stem;
    const char* domain;
};
const JpCompany kCompanyStem[] = {
    {"ミドリノ", "midorino"},  {"ハナミズキ", "hanamizuki"}, {"ヤマブキ", "yamabuki"}, {"アオイ", "aoi"},
    {"シラカバ", "shirakaba"}, {"ホクリョウ", "hokuryo"},    {"サクラギ", "sakuragi"}, {"ツバキ", "tsubaki"},
};
const char* const kCompanyKind[] = {"精機", "設計", "化学工業", "電子", "書房", "商事", "システムズ", "物産"};
const char* const kLegalForm[] = {"株式会社", "有限会社", "株式会社"};
const char* const kDepartment[] = {"第二営業部 販売推進課", "研究開発本部", "海外営業部", "総務部 人事課",
                                   "技術本部 設計課",       "編集部",       "経営企画室", "品質保証部"};
const char* const kJpTitle[] = {"課長", "部長", "主任", "代表取締役", "係長", "マネージャー", "主任研究員", "室長"};
struct JpPlace {
    const char* zip;   // first three digits
    const char* area;  // prefecture, city and ward
    const char* town;
    const char* dial;  // area code
};
const JpPlace kPlaces[] = {
    {"141", "東京都品川区", "西五反田", "03"},      {"980", "宮城県仙台市青葉区", "本町", "022"},
    {"532", "大阪府大阪市淀川区", "西宮原", "06"},  {"231", "神奈川県横浜市中区", "海岸通", "045"},
    {"060", "北海道札幌市北区", "北七条西", "011"}, {"101", "東京都千代田区", "神田錦町", "03"},
    {"460", "愛知県名古屋市中区", "栄", "052"},     {"812", "福岡県福岡市博多区", "博多駅前", "092"},
};
const char* const kBuilding[] = {"サクラビル", "第3ビル", "センタービル", "ヒルズタワー"};
const char* const kKanjiDigit[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

const char* const kFirst[] = {"Rebecca",   "Oliver", "Priya",  "Daniel", "Marco", "Lucia",
                              "Katharina", "Elodie", "Samuel", "Hannah", "Tomas", "Grace"};
const char* const kLast[] = {"Alvarez", "Pembroke", "Natarajan", "Okafor",    "Bellini", "Romero",
                             "Vogt",    "Marchand", "Whitfield", "Lindqvist", "Moreau",  "Castellan"};
const char* const kInitial[] = {"", "J. ", "K. ", "M. ", ""};
struct LatinCompany {
    const char* name;
    const char* domain;
};
const LatinCompany kLatinCompany[] = {
    {"Northgate Analytics", "northgate-analytics"},
    {"Kestrel & Finch Logistics", "kestrelfinch"},
    {"Lumenpath Labs", "lumenpath"},
    {"Harborline Systems", "harborline"},
    {"Bramblewood Design", "bramblewood"},
    {"Silverfjord Marine", "silverfjord"},
};
const char* const kLatinForm[] = {"Inc.", "Ltd", "LLC", "GmbH", "Co."};
const char* const kLatinTitle[] = {"Senior Data Scientist",    "Head of Operations", "Sales Manager",
                                   "Chief Technology Officer", "Project Engineer",   "Account Director"};
const char* const kLatinDepartment[] = {"Customer Insights Group", "Operations Division", "International Sales",
                                        "Research and Development", "Finance Department"};
const char* const kStreet[] = {"Harbor View Drive", "Wexcombe Road", "Hanover Row",
                               "Maple Avenue",      "Castle Street", "Orchard Lane"};
const char* const kCity[] = {"Portland, OR 97209", "Bristol BS1 9ZZ", "New York, NY 10004", "Springfield, IL 62701",
                             "Leeds LS1 4ZZ"};

std::string digits(Rng& rng, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(char('0' + rng.below(10)));
    }
    return s;
}

std::string onlyDigits(const std::string& s, bool keepPlus)
{
    std::string out;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || (keepPlus && c == '+')) {
            out.push_back(c);
        }
    }
    return out;
}

std::string toKanjiDigits(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            out += kKanjiDigit[c - '0'];
        } else if (c == '-') {
            out += "ー";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return s;
}

// Lays lines out while measuring them with the card's font.
struct Layout {
    Font* font;
    Card* card;
    int width;
    int height;
    double scale;

    double measure(const std::string& text, int size, Direction dir)
    {
        const RenderedLine l = font->renderLine(fromUtf8(text), size, dir);
        return dir == Direction::Vertical ? l.layoutBox.height : l.layoutBox.width;
    }

    // Shrinks the size until the line fits in `room` pixels; returns its length.
    double fit(const std::string& text, int* size, double room, Direction dir)
    {
        double len = measure(text, *size, dir);
        for (int i = 0; i < 20 && len > room && *size > 12; ++i) {
            *size = std::max(12, int(*size * room / len));
            len = measure(text, *size, dir);
        }
        return len;
    }

    void add(const std::string& text, const std::string& field, double x, double y, int size, double room,
             Direction dir = Direction::Horizontal, bool centre = false)
    {
        place(text, field, x, y, size, room, dir, centre, false);
    }

    // A horizontal line turned to read down the card (Latin text on a vertical card).
    void addSideways(const std::string& text, const std::string& field, double x, double y, int size, double room)
    {
        place(text, field, x, y, size, room, Direction::Vertical, false, true);
    }

    void place(const std::string& text, const std::string& field, double x, double y, int size, double room,
               Direction dir, bool centre, bool sideways)
    {
        size = std::max(12, int(size * scale));
        // A sideways line's length down the card is its width as shaped.
        const double len = fit(text, &size, room, sideways ? Direction::Horizontal : dir);
        LineSpec l;
        l.text = text;
        l.font = font->info().id;
        l.pixelSize = size;
        l.direction = dir;
        l.sideways = sideways;
        l.position = centre ? cv::Point2d(x - len / 2.0, y) : cv::Point2d(x, y);
        if (dir == Direction::Vertical && centre) {
            l.position = cv::Point2d(x, y - len / 2.0);
        }
        l.field = field;
        card->pageSpec.lines.push_back(l);
    }
};

void japaneseCard(Rng& rng, Layout& lay, bool vertical)
{
    Card& card = *lay.card;
    const JpName& fam = rng.pick(kFamily);
    const JpName& giv = rng.pick(kGiven);
    const JpCompany& co = rng.pick(kCompanyStem);
    const std::string kind = rng.pick(kCompanyKind);
    const std::string form = rng.pick(kLegalForm);
    const std::string company = rng.below(2) ? form + co.stem + kind : std::string(co.stem) + kind + form;
    const std::string dept = rng.pick(kDepartment);
    const std::string title = rng.pick(kJpTitle);
    const JpPlace& place = rng.pick(kPlaces);
    const std::string zip = std::string(place.zip) + "-" + digits(rng, 2) + "99";
    const std::string block = std::to_string(1 + rng.below(9)) + "-" + std::to_string(1 + rng.below(20)) + "-" +
                              std::to_string(1 + rng.below(30));
    const std::string building = std::string(rng.pick(kBuilding)) + std::to_string(2 + rng.below(9)) + "F";
    const std::string address = std::string(place.area) + place.town + block;
    const std::string area = place.dial;
    const std::string exchange = area.size() == 2 ? "1234" : "123";
    const std::string tel = area + "-" + exchange + "-" + digits(rng, 4);
    const std::string fax = area + "-" + exchange + "-" + digits(rng, 4);
    const std::string user = lower(std::string(giv.roman).substr(0, 1)) + "." + lower(fam.roman);
    const std::string domain = std::string(co.domain) + ".example";
    const std::string email = user + "@" + domain;
    const std::string url = "https://www." + domain + "/";
    const std::string name = std::string(fam.kanji) + "　" + giv.kanji;
    const double W = lay.width, H = lay.height;

    if (vertical) {
        // Columns from right to left; digits as kanji numerals.
        const double top = 0.08 * H, room = 0.84 * H;
        const double col = W / 11.0;
        lay.add(company, "COMPANY", W - 1.6 * col, top, 46, room, Direction::Vertical);
        lay.add(dept, "DEPARTMENT", W - 2.7 * col, top, 32, room, Direction::Vertical);
        lay.add(title, "TITLE", W - 3.5 * col, top, 32, room, Direction::Vertical);
        lay.add(name, "NAME", W / 2.0 - 0.6 * col, H / 2.0, 96, room, Direction::Vertical, true);
        lay.add("〒" + toKanjiDigits(zip) + "　" + toKanjiDigits(address), "ADDRESS", 2.6 * col, top, 30, room,
                Direction::Vertical);
        lay.add("電話　" + toKanjiDigits(tel), "TEL", 1.6 * col, top, 30, room, Direction::Vertical);
        lay.addSideways(email, "E-MAIL", 0.6 * col, top, 26, room);
    } else {
        const double left = 0.07 * W, room = 0.86 * W;
        lay.add(company, "COMPANY", left, 0.08 * H, 52, room);
        lay.add(dept, "DEPARTMENT", left, 0.17 * H, 34, room);
        lay.add(title, "TITLE", left, 0.225 * H, 34, room);
        lay.add(name, "NAME", W / 2.0, 0.33 * H, 104, room, Direction::Horizontal, true);
        lay.add(std::string(giv.roman) + " " + fam.roman, "", W / 2.0, 0.47 * H, 34, room, Direction::Horizontal, true);
        lay.add("〒" + zip + "　" + address + "　" + building, "ADDRESS", left, 0.66 * H, 32, room);
        lay.add("TEL " + tel + "　FAX " + fax, "TEL", left, 0.72 * H, 32, room);
        lay.add("E-mail: " + email, "E-MAIL", left, 0.78 * H, 32, room);
        lay.add(url, "URL", left, 0.84 * H, 32, room);
    }
    card.fields = {{"COMPANY", company},
                   {"DEPARTMENT", dept},
                   {"TITLE", title},
                   {"NAME", std::string(fam.kanji) + giv.kanji},
                   {"ZIPCODE", onlyDigits(zip, false)},
                   {"ADDRESS", vertical ? address : address + " " + building},
                   {"TEL", onlyDigits(tel, false)}};
    if (!vertical) {
        card.fields.push_back({"FAX", onlyDigits(fax, false)});
    }
    card.fields.push_back({"E-MAIL", email});
    if (!vertical) {
        card.fields.push_back({"URL", url});
    }
}

void latinCard(Rng& rng, Layout& lay)
{
    Card& card = *lay.card;
    const std::string first = rng.pick(kFirst);
    const std::string last = rng.pick(kLast);
    const std::string name = first + " " + rng.pick(kInitial) + last;
    const LatinCompany& co = rng.pick(kLatinCompany);
    const std::string company = std::string(co.name) + " " + rng.pick(kLatinForm);
    const std::string title = rng.pick(kLatinTitle);
    const std::string dept = rng.pick(kLatinDepartment);
    const std::string street = std::to_string(1 + rng.below(1500)) + " " + rng.pick(kStreet);
    const std::string city = rng.pick(kCity);
    const std::string tel = "+1 503 555 01" + digits(rng, 2);
    const std::string fax = "+1 503 555 01" + digits(rng, 2);
    const std::string domain = std::string(co.domain) + ".example";
    const std::string email = lower(first) + "." + lower(last) + "@" + domain;
    const std::string url = "www." + domain;
    const double W = lay.width, H = lay.height;
    const double left = 0.06 * W, right = 0.55 * W;

    lay.add(company, "COMPANY", left, 0.08 * H, 58, 0.88 * W);
    lay.add(name, "NAME", left, 0.34 * H, 70, 0.88 * W);
    lay.add(title, "TITLE", left, 0.44 * H, 40, 0.88 * W);
    lay.add(dept, "DEPARTMENT", left, 0.50 * H, 40, 0.88 * W);
    lay.add(street, "ADDRESS", left, 0.70 * H, 34, right - left - 0.03 * W);
    lay.add(city, "", left, 0.755 * H, 34, right - left - 0.03 * W);
    lay.add("Tel " + tel, "TEL", left, 0.82 * H, 34, right - left - 0.03 * W);
    lay.add("Fax " + fax, "FAX", left, 0.875 * H, 34, right - left - 0.03 * W);
    lay.add(email, "E-MAIL", right, 0.82 * H, 34, 0.94 * W - right);
    lay.add(url, "URL", right, 0.875 * H, 34, 0.94 * W - right);
    card.fields = {{"COMPANY", company},
                   {"NAME", name},
                   {"TITLE", title},
                   {"DEPARTMENT", dept},
                   {"ADDRESS", street + " " + city},
                   {"TEL", onlyDigits(tel, true)},
                   {"FAX", onlyDigits(fax, true)},
                   {"E-MAIL", email},
                   {"URL", url}};
}

}  // namespace

bool makeCard(CardStyle style, uint64_t seed, int width, int height, const std::string& font, FontSet& fonts,
              Card* card, std::string* error)
{
    Rng rng(seed);
    const Script script = style == CardStyle::Latin ? Script::Latin : Script::Japanese;
    std::string fontId = font;
    if (fontId.empty()) {
        std::vector<FontInfo> choice;
        for (const FontInfo& f : availableFonts(script, FontUse::Training)) {
            if (!f.bold && !f.italic) {
                choice.push_back(f);
            }
        }
        if (choice.empty()) {
            if (error) {
                *error = "no training font installed for the card";
            }
            return false;
        }
        // From the seed's pick on, the first face that has every kind of character a card uses.
        const std::u32string probe = script == Script::Latin ? U"Aa0@&+" : U"Aa0@〒ア漢ー";
        const uint32_t first = rng.below(uint32_t(choice.size()));
        for (uint32_t k = 0; k < choice.size() && fontId.empty(); ++k) {
            const FontInfo& candidate = choice[(first + k) % choice.size()];
            Font* f = fonts.get(candidate.id, nullptr);
            bool complete = f != nullptr;
            for (char32_t c : probe) {
                complete = complete && f->hasGlyph(c);
            }
            if (complete) {
                fontId = candidate.id;
            }
        }
        if (fontId.empty()) {
            if (error) {
                *error = "no installed font has the card's characters";
            }
            return false;
        }
    }
    Font* f = fonts.get(fontId, error);
    if (!f) {
        return false;
    }
    Card out;
    out.pageSpec.width = std::max(width, 64);
    out.pageSpec.height = std::max(height, 64);
    out.pageSpec.background = 235;
    Layout lay{f, &out, out.pageSpec.width, out.pageSpec.height,
               std::min(out.pageSpec.width / 1600.0, out.pageSpec.height / 960.0)};
    if (style == CardStyle::JapaneseVertical) {
        lay.scale = std::min(out.pageSpec.width / 960.0, out.pageSpec.height / 1600.0);
    }
    if (style == CardStyle::Latin) {
        latinCard(rng, lay);
    } else {
        japaneseCard(rng, lay, style == CardStyle::JapaneseVertical);
    }
    out.pageSpec.degradation.seed = rng.next();
    *card = std::move(out);
    return true;
}

bool sampleCard(FontSet& fonts, Card* card, std::string* error)
{
    if (!makeCard(CardStyle::Japanese, 20261212, 1400, 840, "ipag", fonts, card, error)) {
        return false;
    }
    Degradation& d = card->pageSpec.degradation;
    d.margin = 100;
    d.surround = 70;
    d.rotation = 2.0;
    d.keystone = 0.03;
    d.blur = 0.8;
    d.noise = 3.0;
    d.jpegQuality = 85;
    return true;
}

bool renderCard(CardStyle style, uint64_t seed, int width, int height, Page* page, std::string* error)
{
    FontSet fonts;
    Card card;
    return makeCard(style, seed, width, height, "", fonts, &card, error) &&
           renderPage(card.pageSpec, fonts, page, error);
}

}  // namespace vantrel::render
