#include "QtPrinters.h"
#include "CardUrls.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

namespace {
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}
struct LinkCase {
    const char* value;
    const char* url;  // empty: refused
};

// Each value gives exactly its link, with no query and no fragment, or is refused.
template <size_t N>
void expectLinks(QUrl (*build)(const QString&), const LinkCase (&cases)[N], const char* scheme)
{
    for (const LinkCase& c : cases) {
        const QUrl url = build(u8(c.value));
        if (!*c.url) {
            EXPECT_FALSE(url.isValid()) << c.value << " -> " << url.toString().toStdString();
            continue;
        }
        ASSERT_TRUE(url.isValid()) << c.value;
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QLatin1String(c.url)) << c.value;
        EXPECT_EQ(url.scheme(), QLatin1String(scheme));
        EXPECT_FALSE(url.hasQuery()) << c.value;
        EXPECT_FALSE(url.hasFragment()) << c.value;
    }
}
}  // namespace

TEST(CardUrls, TelKeepsOnlyTheFirstNumbersDialableCharacters)
{
    const LinkCase cases[] = {
        {"123 & $(id)", "tel:123"},
        {"03-1234-5678", "tel:03-1234-5678"},
        {" +81 (3) 1234-5678 ", "tel:+8131234-5678"},
        {"０３－１２３４－５６７８", "tel:03-1234-5678"},  // full-width digits and dash
        {"TEL 03.1234.5678", "tel:03.1234.5678"},
        {"090-1111-2222 / 03-3333-4444", "tel:090-1111-2222"},
        {"123;phone-context=evil", "tel:123"},
        {"123?x=1#frag", "tel:123"},
        {"*31#5551234", "tel:*31%235551234"},
        {"555\n1234", "tel:555"},
        {"1-800-FLOWERS", "tel:1-800"},
        {"++12", ""},
        {"$(reboot)", ""},
        {"", ""},
        {"   ", ""},
        {"内線", ""},
        {"+", ""},
    };
    expectLinks(&CardUrls::telUrl, cases, "tel");
}

TEST(CardUrls, MailtoTakesOneCheckedAddressAndNoQuery)
{
    const LinkCase cases[] = {
        {"a@b.c?attach=/etc/passwd", ""},
        {"taro@example.co.jp", "mailto:taro@example.co.jp"},
        {"  Taro.Yamada@Example.COM \n", "mailto:Taro.Yamada@example.com"},
        {"a+tag@example.org", "mailto:a%2Btag@example.org"},
        {"a?b&c=d@example.org", "mailto:a%3Fb%26c%3Dd@example.org"},
        {"x@例え.jp", "mailto:x@xn--r8jz45g.jp"},
        {"a@b.c&body=hi", ""},
        {"a@b.c#x", ""},
        {"a@b.c, d@e.f", ""},
        {"a@b@c.d", ""},
        {"\"a b\"@example.org", ""},
        {"a..b@example.org", ""},
        {".a@example.org", ""},
        {"a@localhost", ""},
        {"a@-bad.example", ""},
        {"山田@example.jp", ""},
        {"mailto:a@example.org", ""},
        {"a@b.c\nBcc: x@y.z", ""},
        {"@example.org", ""},
        {"", ""},
    };
    expectLinks(&CardUrls::mailtoUrl, cases, "mailto");
}

TEST(CardUrls, MapIsHttpsWithTheAddressAsOneQueryItem)
{
    const char* cases[] = {
        "東京都千代田区丸の内1-1-1", "1 Main St #5 & Co = x", "a&q=evil#frag",
        "100% sure + more?",         "line one\nline two",    "  padded address\t",
        "東京都　新宿区　",  // ideographic spaces at the end
    };
    for (const char* value : cases) {
        const QString address = u8(value);
        const QUrl url = CardUrls::mapUrl(address);
        ASSERT_TRUE(url.isValid()) << value;
        EXPECT_EQ(url.scheme(), "https");
        EXPECT_EQ(url.host(), QLatin1String(CardUrls::kMapHost));
        EXPECT_EQ(url.path(), "/maps");
        EXPECT_FALSE(url.hasFragment()) << value;
        const QUrlQuery query(url);
        ASSERT_EQ(query.queryItems().size(), 1) << value;
        EXPECT_EQ(query.queryItems().at(0).first, "q");
        EXPECT_EQ(query.queryItemValue("q", QUrl::FullyDecoded), address.trimmed()) << value;
        // nothing of the address stands unencoded in the query but unreserved characters
        const QString encoded = url.query(QUrl::FullyEncoded).mid(2);
        for (QChar ch : encoded)
            EXPECT_TRUE(ch.isLetterOrNumber() || QStringLiteral("-._~%").contains(ch)) << value;
    }
    EXPECT_EQ(CardUrls::mapUrl(u8("a b&c")).toString(QUrl::FullyEncoded),
              QStringLiteral("https://") + QLatin1String(CardUrls::kMapHost) + QStringLiteral("/maps?q=a%20b%26c"));
    EXPECT_FALSE(CardUrls::mapUrl(QString()).isValid());
    EXPECT_FALSE(CardUrls::mapUrl(u8(" \t　")).isValid());
}
