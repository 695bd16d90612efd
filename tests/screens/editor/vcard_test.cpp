#include "QtPrinters.h"
#include "EvNote.h"
#include "VCardReader.h"
#include "VCardWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

struct Values {
    const char* what;
    const char* name0;
    const char* name1;
    const char* kana0;
    const char* kana1;
    const char* company;
    const char* department;
    const char* email;
    const char* tel;
    const char* fax;
    const char* url;
    const char* zipcode;
    const char* pref;
    const char* city;
    const char* address;
};

const Values kCases[] = {
    {"ordinary", "Roe", "Jane", "", "", "Acme Corp", "Sales", "jane@acme.example", "+1 555 0100", "+1 555 0101",
     "https://acme.example/", "94105", "CA", "San Francisco", "1 Market St"},
    {"japanese", "山田", "太郎", "やまだ", "たろう", "株式会社ヴァントレル商事", "営業部", "taro@example.co.jp",
     "03-1234-5678", "03-1234-5679", "https://例え.jp/", "100-0005", "東京都", "千代田区",
     "丸の内一丁目一番一号　ヴァントレルビルディング二十三階"},
    {"hostile", "O'Neil; END:VCARD", "a,b\\c", "x\r\nBEGIN:VCARD", "", "Evil; Inc.\nFN:Injected", "R&D, East",
     "a@b.c?attach=/etc/passwd", "123 & $(id)", "\\n;", "http://x;y,z\\", "#&=", "a;b", "c,d", "street\nEND:VCARD"},
    {"long", "Wolfeschlegelsteinhausenbergerdorffwelchevoralternwarengewissenhaftschaferswessenschafewarenwohlgepflegt",
     "", "", "", "長い会社名長い会社名長い会社名長い会社名長い会社名長い会社名長い会社名長い会社名長い会社名", "", "",
     "", "", "", "", "", "", ""},
};

EvNote cardOf(const Values& v)
{
    EvNote card;
    auto set = [](const char* s) { return *s ? u8(s) : QString(); };
    card.setName0(set(v.name0));
    card.setName1(set(v.name1));
    card.setKana0(set(v.kana0));
    card.setKana1(set(v.kana1));
    card.setCompany(set(v.company));
    card.setDepartment(set(v.department));
    card.setEmail(set(v.email));
    card.setTel(set(v.tel));
    card.setFax(set(v.fax));
    card.setUrl(set(v.url));
    card.setZipcode(set(v.zipcode));
    card.setAddressPref(set(v.pref));
    card.setAddressCity(set(v.city));
    card.setAddress(set(v.address));
    return card;
}

// A carriage return travels as a line break.
QString asRead(const char* s)
{
    return u8(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QStringList comps(const QList<VCardProperty>& props, const char* name, const char* param = "")
{
    const VCardProperty* p = findProperty(props, QLatin1String(name), QLatin1String(param));
    return p ? p->components : QStringList{QStringLiteral("<missing>")};
}

}  // namespace

TEST(VCard, EscapesTextValues)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a;b", "a\\;b"},
        {"a,b", "a\\,b"},
        {"a\\b", "a\\\\b"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\nb"},
        {"a\rb", "a\\nb"},
        {"a\u2028b", "a\\nb"},
        {"tab\there", "tab\there"},
        {"bell\x07", "bell"},
        {"日本語；全角", "日本語；全角"},
        {"\\n", "\\\\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VCardWriter::escapeText(u8(c.in)), u8(c.out)) << c.in;
    EXPECT_EQ(VCardWriter::structured({u8("a;b"), QString(), u8("c,d")}), u8("a\\;b;;c\\,d"));
}

TEST(VCard, FoldsAt75OctetsWithoutCuttingCharacters)
{
    const QString lines[] = {
        QString(74, u'a'),
        QString(75, u'a'),
        QString(76, u'a'),
        QString(300, u'b'),
        u8("NOTE:") + QString(80, QChar(0x3042)),                     // three octets each
        u8("NOTE:") + QString::fromUcs4(U"\U0001F600").repeated(40),  // four octets each
    };
    for (const QString& line : lines) {
        const QByteArray folded = VCardWriter::foldLine(line.toUtf8());
        ASSERT_TRUE(folded.endsWith("\r\n"));
        const QList<QByteArray> physical = folded.left(folded.size() - 2).split('\n');
        QByteArray unfolded;
        for (qsizetype i = 0; i < physical.size(); ++i) {
            QByteArray part = physical[i];
            if (part.endsWith('\r')) part.chop(1);
            EXPECT_LE(part.size(), 75) << "line " << i;
            EXPECT_FALSE(QString::fromUtf8(part).contains(QChar::ReplacementCharacter)) << "line " << i;
            if (i > 0) {
                ASSERT_TRUE(part.startsWith(' '));
                part.remove(0, 1);
            }
            unfolded += part;
        }
        EXPECT_EQ(QString::fromUtf8(unfolded), line);
    }
}

TEST(VCard, ParsesBackToTheSameValues)
{
    for (const Values& v : kCases) {
        SCOPED_TRACE(v.what);
        const EvNote card = cardOf(v);
        const QByteArray data = VCardWriter::write(card, QImage());
        QString error;
        const auto props = readVCard(data, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // one card, whatever the values hold
        ASSERT_FALSE(props.isEmpty());
        EXPECT_EQ(props.front().name, "BEGIN");
        EXPECT_EQ(props.back().name, "END");
        EXPECT_EQ(std::count_if(props.cbegin(), props.cend(), [](const auto& p) { return p.name == "BEGIN"; }), 1);
        EXPECT_EQ(std::count_if(props.cbegin(), props.cend(), [](const auto& p) { return p.name == "FN"; }), 1);
        EXPECT_EQ(comps(props, "VERSION"), QStringList{"4.0"});
        EXPECT_EQ(comps(props, "N"), (QStringList{asRead(v.name0), asRead(v.name1), "", "", ""}));
        if (*v.kana0) {
            EXPECT_EQ(comps(props, "X-PHONETIC-LAST-NAME"), QStringList{asRead(v.kana0)});
        }
        if (*v.company) {
            QStringList org{asRead(v.company)};
            if (*v.department) org.append(asRead(v.department));
            EXPECT_EQ(comps(props, "ORG"), org);
        }
        if (*v.email) {
            EXPECT_EQ(comps(props, "EMAIL"), QStringList{asRead(v.email)});
        }
        if (*v.tel) {
            EXPECT_EQ(comps(props, "TEL", "voice"), QStringList{asRead(v.tel)});
        }
        if (*v.fax) {
            EXPECT_EQ(comps(props, "TEL", "fax"), QStringList{asRead(v.fax)});
        }
        if (*v.url) {
            EXPECT_EQ(comps(props, "URL"), QStringList{asRead(v.url)});
        }
        EXPECT_EQ(comps(props, "ADR"),
                  (QStringList{"", "", asRead(v.address), asRead(v.city), asRead(v.pref), asRead(v.zipcode), ""}));
        const QString fn = *v.name0 || *v.name1 ? asRead(v.name0) + u' ' + asRead(v.name1) : QString();
        EXPECT_EQ(comps(props, "FN"), QStringList{fn});
    }
}

TEST(VCard, CardWithoutNamesExportsAnEmptyNameAndAnAddressAlways)
{
    const auto props = readVCard(VCardWriter::write(EvNote(), QImage()));
    EXPECT_EQ(comps(props, "FN"), QStringList{""});
    EXPECT_EQ(comps(props, "N"), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(comps(props, "ADR"), (QStringList{"", "", "", "", "", "", ""}));
    EXPECT_EQ(findProperty(props, "EMAIL"), nullptr);
    EXPECT_EQ(findProperty(props, "PHOTO"), nullptr);
    EvNote wholeName;
    wholeName.setName(u8("山田 太郎"));
    EXPECT_EQ(comps(readVCard(VCardWriter::write(wholeName, QImage())), "FN"), QStringList{u8("山田 太郎")});
}

TEST(VCard, FirstPhotoBecomesA60By60Png)
{
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(QColor(10, 120, 200));
    const auto props = readVCard(VCardWriter::write(cardOf(kCases[1]), photo));
    const VCardProperty* p = findProperty(props, "PHOTO");
    ASSERT_NE(p, nullptr);
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(p->raw.startsWith(prefix));
    const QByteArray png = QByteArray::fromBase64(p->raw.mid(prefix.size()).toLatin1());
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    EXPECT_EQ(back.size(), QSize(60, 60));
    EXPECT_EQ(QColor(back.pixel(30, 30)), QColor(10, 120, 200));
}

TEST(VCard, SuggestedFileNames)
{
    struct Case {
        const char* name0;
        const char* name1;
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"山田", "太郎", "", "山田 太郎.vcf"},
        {"", "", "Jane Roe", "Jane Roe.vcf"},
        {"../../etc", "passwd", "", "_.._etc passwd.vcf"},
        {"", "", "", "contact.vcf"},
        {"-rf", "", "", "rf.vcf"},
        {"a\nb", "c:d", "", "a_b c_d.vcf"},
    };
    for (const Case& c : cases) {
        EvNote card;
        if (*c.name0) card.setName0(u8(c.name0));
        if (*c.name1) card.setName1(u8(c.name1));
        if (*c.name) card.setName(u8(c.name));
        EXPECT_EQ(VCardWriter::suggestedFileName(card), u8(c.file)) << c.name0;
    }
}
