#include "HtmlEntities.h"
#include "NoteContent.h"
#include "cards_fixture.h"

TEST(HtmlEntityCodec, DecodesNamedAndNumericReferences)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"A&amp;B", "A&B"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&euro;&rsquo;&hellip;&nbsp;&yuml;&Omega;&thetasym;", "€’…\u00a0ÿΩϑ"},
        {"&#65;&#x42;&#X43;&#12354;", "ABCあ"},
        {"&#0;|&#xD800;|&#x110000;|&#99999999999;", "\uFFFD|\uFFFD|\uFFFD|&#99999999999;"},
        {"&bogus; &amp &#; &#x; &#12a; & ;", "&bogus; &amp &#; &#x; &#12a; & ;"},
        {"&&amp;;", "&&;"},
        {"東京&#10;大阪", "東京\n大阪"},
        {"no entities", "no entities"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlEntities::decode(qs(c.in)), qs(c.out)) << c.in;
}

TEST(HtmlEntityCodec, EncodesTheSpecialSetAndLineBreaksAndDropsWhatXmlForbids)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"A&B <c> \"d\" 'e'", "A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
        {"€ – — ‘’ “” „ † ‡ ‰ ‹ › Œ œ Š š Ÿ ˆ ˜",
         "&euro; &ndash; &mdash; &lsquo;&rsquo; &ldquo;&rdquo; &bdquo; &dagger; "
         "&Dagger; &permil; &lsaquo; &rsaquo; &OElig; &oelig; &Scaron; "
         "&scaron; &Yuml; &circ; &tilde;"},
        {"株式会社ÄÉ©", "株式会社ÄÉ©"},
        {"a\r\nb", "a&#13;&#10;b"},
        {"x\x01y\x1fz\tw", "xyz\tw"},
        {"\uFFFE\uFFFF.", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlEntities::encode(qs(c.in)), qs(c.out)) << c.in;
    for (char32_t c : {U'\u2002', U'\u2003', U'\u2009', U'\u200c', U'\u200d', U'\u200e', U'\u200f'}) {
        const QString s = QString::fromUcs4(&c, 1);
        const QString e = HtmlEntities::encode(s);
        EXPECT_TRUE(e.startsWith('&') && e.endsWith(';'));
        EXPECT_EQ(HtmlEntities::decode(e), s);
    }
}

TEST(LabelledTextReader, CrLfEntitiesAndRemnants)
{
    EvNote card;
    card.setPropertiesWithOCRResult(qs("TEL:03-1234-5678\r\nCOMPANY:A&amp;B Co."));
    EXPECT_EQ(card.tel(), "03-1234-5678");
    EXPECT_EQ(card.company(), "A&B Co.");
    EXPECT_EQ(card.remnants(), "");
    EXPECT_FALSE(card.remnants().isNull());
    // The empty line between carriage return and line feed is one unlabelled line.
    EvNote other;
    other.setPropertiesWithOCRResult(qs("TEL:1\r\nX\vY\fZ\u2028W"));
    EXPECT_EQ(other.remnants(), qs("\nX\nY\nZ\nW"));
}

TEST(LabelledTextReader, LabelsMatchOnlyAtLineStart)
{
    EvNote card;
    card.setPropertiesWithOCRResult(qs("BIRTHDAY:1990-01-02\nDAY:2020\nNOTE TEL:5\nNAME:\nIM:im"));
    EXPECT_EQ(card.birthDay(), "1990-01-02");
    EXPECT_EQ(card.miscDate(), "2020");
    EXPECT_TRUE(card.tel().isNull());
    EXPECT_EQ(card.name(), "");
    EXPECT_FALSE(card.name().isNull());
    EXPECT_EQ(card.imAccount(), "im");
    EXPECT_EQ(card.remnants(), "NOTE TEL:5");
}

TEST(LabelledTextReader, AbsentTextChangesNothing)
{
    EvNote card;
    card.setMemo("m");
    card.setPropertiesWithOCRResult(QString(), true);
    card.setPropertiesWithOCRResult(QString(), false);
    EXPECT_EQ(card.memo(), "m");
    EXPECT_TRUE(card.remnants().isNull());
}

TEST(LabelledTextReader, MemoModeAppendsAndSetsNoField)
{
    EvNote card;
    card.setPropertiesWithOCRResult(qs("TEL:123\nNAME:山田"), true);
    EXPECT_EQ(card.memo(), qs(" TEL: 123 NAME: 山田"));
    EXPECT_TRUE(card.tel().isNull());
    EXPECT_TRUE(card.name().isNull());

    EvNote withMemo;
    withMemo.setMemo("old");
    withMemo.setPropertiesWithOCRResult(qs("TEL:1"), true);
    EXPECT_EQ(withMemo.memo(), "old  TEL: 1");

    EvNote nothing;
    nothing.setMemo("old");
    nothing.setPropertiesWithOCRResult(qs("plain"), true);
    EXPECT_EQ(nothing.memo(), "old ");
    EvNote absent;
    absent.setPropertiesWithOCRResult(qs("plain"), true);
    EXPECT_EQ(absent.memo(), "");
    EXPECT_FALSE(absent.memo().isNull());
}

TEST(LabelledTextReader, CompanyReadingFilledOnlyWhenAbsent)
{
    EvNote::setCompanyReadingLookup([](const QString& c) { return c + qs("のよみ"); });
    EvNote card;
    card.setPropertiesWithOCRResult(qs("COMPANY:会社"));
    EXPECT_EQ(card.comkana(), qs("会社のよみ"));
    EvNote present;
    present.setComkana("");
    present.setPropertiesWithOCRResult(qs("COMPANY:会社"));
    EXPECT_EQ(present.comkana(), "");
    EvNote::setCompanyReadingLookup({});
    EvNote unavailable;
    unavailable.setPropertiesWithOCRResult(qs("COMPANY:会社"));
    EXPECT_TRUE(unavailable.comkana().isNull());
}

TEST(AddressSplit, TableOfAddresses)
{
    struct Case {
        const char *address, *pref, *city, *rest;
    };
    const Case cases[] = {
        {"東京都千代田区丸の内1-1-1", "東京都", "千代田区", "丸の内1-1-1"},
        {"京都府京都市中京区寺町通", "京都府", "京都市中京区", "寺町通"},
        {"北海道余市郡余市町黒川町1", "北海道", "余市郡余市町", "黒川町1"},
        {"北海道札幌市中央区北1条西2丁目", "北海道", "札幌市中央区", "北1条西2丁目"},
        {"大阪府大阪市北区梅田1-1", "大阪府", "大阪市北区", "梅田1-1"},
        {"神奈川県横浜市西区みなとみらい2", "神奈川県", "横浜市西区", "みなとみらい2"},
        {"三重県四日市市諏訪町1-5", "三重県", "四日市市", "諏訪町1-5"},
        {"広島県廿日市市下平良1", "広島県", "廿日市市", "下平良1"},
        {"奈良県大和郡山市北郡山町248", "奈良県", "大和郡山市", "北郡山町248"},
        {"長野県小諸市相生町3", "長野県", "小諸市", "相生町3"},
        {"東京都中央区銀座4丁目", "東京都", "中央区", "銀座4丁目"},
        {"渋谷区神南1-2", "", "渋谷区", "神南1-2"},
        {"横浜市中区山下町1", "", "横浜市中区", "山下町1"},
        {"丸の内1-1", "", "", "丸の内1-1"},
        {"東京", "", "", "東京"},
    };
    for (const Case& c : cases) {
        QString pref, city, rest;
        EvNote::splitAddress(qs(c.address), pref, city, rest);
        EXPECT_EQ(pref, qs(c.pref)) << c.address;
        EXPECT_EQ(city, qs(c.city)) << c.address;
        EXPECT_EQ(rest, qs(c.rest)) << c.address;
    }
}

TEST(AddressSplit, OnlyWhenNoPrefectureAndNoCity)
{
    EvNote card;
    card.setPropertiesWithOCRResult(qs("ADDRESS:東京都千代田区丸の内1-1-1"));
    EXPECT_EQ(card.addressPref(), qs("東京都"));
    EXPECT_EQ(card.addressCity(), qs("千代田区"));
    EXPECT_EQ(card.address(), qs("丸の内1-1-1"));
    EXPECT_TRUE(EvNote().addressPref().isNull());

    EvNote withCity;
    withCity.setAddressCity(qs("港区"));
    withCity.setPropertiesWithOCRResult(qs("ADDRESS:東京都千代田区丸の内1-1-1"));
    EXPECT_EQ(withCity.address(), qs("東京都千代田区丸の内1-1-1"));
    EXPECT_TRUE(withCity.addressPref().isNull());

    // A short address is tried for a prefecture within its own characters only.
    EvNote shortAddress;
    shortAddress.setPropertiesWithOCRResult(qs("ADDRESS:京都"));
    EXPECT_EQ(shortAddress.addressPref(), qs("京都"));
    EXPECT_EQ(shortAddress.address(), "");
}

TEST(LabelledTextWriter, OneLinePerNonEmptyFieldEncoded)
{
    EvNote memoOnly;
    memoOnly.setMemo(qs("a<b>"));
    memoOnly.setName("");
    memoOnly.setRemnants("rest");
    EXPECT_EQ(memoOnly.formattedProperties(), qs("MEMO:a&lt;b&gt;\n"));
    EXPECT_EQ(EvNote().formattedProperties(), "");
}

TEST(LabelledTextRoundTrip, CardToNoteContentToCard)
{
    EvNote card = fullCard();
    card.setName(qs("山田 太郎"));
    card.setCompany(qs("株式会社 A&B <試験> \"引用\" 'x' €"));
    card.setMemo(qs("一行目\n二行目\r\nTEL:999\nMEMO:nested"));
    card.setDepTitle(qs("TEL:5555"));
    card.setAddressPref(qs("東京都"));
    card.setAddressCity(qs("千代田区"));
    card.setAddress(qs("丸の内1-1-1"));
    card.setBirthDay(qs("DAY:1"));
    const NoteContent note = NoteContent::build(card);

    EvNote back;
    back.setPropertiesWithOCRResult(note.content);
    for (const EvNote::Label& l : EvNote::labels())
        EXPECT_EQ(back.stringField(l.id), card.stringField(l.id)) << l.label;
    // Declaration, document type and the closing line carry no label.
    EXPECT_EQ(back.remnants(), qs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
                                  "</en-note>"));
}

TEST(LabelledTextRoundTrip, DamagedContentIsRepairedWithoutLosingOtherFields)
{
    QByteArray bytes = QByteArray("TEL:03\nCOMPANY:Bad\xff\xfe byte &#xD800; &zzz;\nNAME:") + qs("佐藤").toUtf8();
    EvNote card;
    card.setPropertiesWithOCRResult(QString::fromUtf8(bytes));
    EXPECT_EQ(card.tel(), "03");
    EXPECT_EQ(card.name(), qs("佐藤"));
    EXPECT_TRUE(card.company().startsWith("Bad"));
    EXPECT_TRUE(card.company().contains(QChar(0xFFFD)));
    EXPECT_TRUE(card.company().endsWith("&zzz;"));
}
