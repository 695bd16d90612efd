#include "CardUrls.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters that may stand between the parts of one written number.
bool isNumberSeparator(QChar c)
{
    return c == u' ' || c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'\u00a0';
}

// The atext of RFC 5322 (letters, digits and the listed marks).
bool isAtext(QChar c)
{
    if (c.unicode() >= 0x80) return false;
    if (c.isLetterOrNumber()) return true;
    return QStringLiteral("!#$%&'*+/=?^_`{|}~-").contains(c);
}

bool isDotAtom(const QString& text)
{
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(QLatin1String("..")))
        return false;
    for (QChar c : text) {
        if (c != u'.' && !isAtext(c)) return false;
    }
    return true;
}

// An ASCII host name of at least two labels (after IDNA for a Unicode one).
QString checkedHost(const QString& domain)
{
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty() || ace.size() > 253) return QString();
    const QString host = QString::fromLatin1(ace).toLower();
    static const QRegularExpression label(QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?$"));
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2) return QString();
    for (const QString& l : labels) {
        if (!label.match(l).hasMatch()) return QString();
    }
    return host;
}

}  // namespace

QString CardUrls::dialableNumber(const QString& value)
{
    const QString text = value.normalized(QString::NormalizationForm_KC);
    qsizetype start = 0;
    while (start < text.size() && !isAsciiDigit(text[start]) && text[start] != u'+' && text[start] != u'*' &&
           text[start] != u'#')
        ++start;
    QString number;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c) || c == u'*' || c == u'#') {
            number.append(c);
        } else if (c == u'+' && number.isEmpty()) {
            number.append(c);
        } else if (c == u'-' || c == u'.') {
            if (!number.isEmpty() && number.back() != u'-' && number.back() != u'.' && number.back() != u'+')
                number.append(c);
        } else if (!isNumberSeparator(c)) {
            break;  // the number ends at the first character that cannot belong to it
        }
    }
    while (!number.isEmpty() && (number.back() == u'-' || number.back() == u'.'))
        number.chop(1);
    if (!std::any_of(number.cbegin(), number.cend(), isAsciiDigit)) return QString();
    return number;
}

QUrl CardUrls::telUrl(const QString& value)
{
    const QString number = dialableNumber(value);
    if (number.isEmpty()) return QUrl();
    // "#" would start a fragment: it travels percent-encoded.
    return QUrl(QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(number, "+*-.")),
                QUrl::StrictMode);
}

QString CardUrls::checkedMailAddress(const QString& value)
{
    const QString text = value.trimmed();
    const qsizetype at = text.lastIndexOf(u'@');
    if (at <= 0 || text.indexOf(u'@') != at || at > 64) return QString();
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (!isDotAtom(local)) return QString();
    const QString host = checkedHost(domain);
    if (host.isEmpty()) return QString();
    return local + u'@' + host;
}

QUrl CardUrls::mailtoUrl(const QString& value)
{
    const QString address = checkedMailAddress(value);
    if (address.isEmpty()) return QUrl();
    const qsizetype at = address.indexOf(u'@');
    // RFC 6068: everything outside the unreserved set is percent-encoded, "?" and "&" included.
    const QByteArray local = QUrl::toPercentEncoding(address.left(at));
    const QUrl url(QStringLiteral("mailto:") + QString::fromLatin1(local) + u'@' + address.mid(at + 1),
                   QUrl::StrictMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment()) return QUrl();
    return url;
}

QUrl CardUrls::mapUrl(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty()) return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QLatin1String(kMapHost));
    url.setPath(QStringLiteral("/maps"));
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(text)), QUrl::StrictMode);
    return url;
}
