#include "VCardWriter.h"

#include "EvNote.h"

#include <QBuffer>
#include <QPainter>

namespace {

constexpr int kMaxLineOctets = 75;

void addLine(QByteArray& out, const QString& line)
{
    out += VCardWriter::foldLine(line.toUtf8());
}

QString part(const QString& value)
{
    return value.isNull() ? QString(QLatin1String("")) : value;
}

}  // namespace

QString VCardWriter::escapeText(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u',':
            out += QLatin1String("\\,");
            break;
        case u';':
            out += QLatin1String("\\;");
            break;
        case u'\r':
            if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
            out += QLatin1String("\\n");
            break;
        case u'\n':
        case 0x2028:
        case 0x2029:
            out += QLatin1String("\\n");
            break;
        default:
            if (c.category() == QChar::Other_Control && c != u'\t') break;
            out += c;
        }
    }
    return out;
}

QString VCardWriter::structured(const QStringList& components)
{
    QStringList escaped;
    for (const QString& c : components)
        escaped.append(escapeText(c));
    return escaped.join(u';');
}

QByteArray VCardWriter::foldLine(const QByteArray& line)
{
    QByteArray out;
    qsizetype pos = 0;
    int room = kMaxLineOctets;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        // never inside a UTF-8 sequence: back up over continuation bytes
        while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        if (cut == pos) cut = pos + room;
        out += line.mid(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = kMaxLineOctets - 1;  // the leading blank counts
    }
    out += line.mid(pos);
    out += "\r\n";
    return out;
}

QByteArray VCardWriter::pictureData(const QImage& photo)
{
    if (photo.isNull()) return QByteArray();
    QImage square(kPictureSize, kPictureSize, QImage::Format_ARGB32);
    square.fill(Qt::white);
    {
        QPainter painter(&square);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, kPictureSize, kPictureSize), photo);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    return png;
}

QString VCardWriter::displayName(const EvNote& card)
{
    if (!card.name0().isEmpty() || !card.name1().isEmpty())
        return QStringLiteral("%1 %2").arg(part(card.name0()), part(card.name1()));
    return part(card.name());
}

QString VCardWriter::suggestedFileName(const EvNote& card)
{
    QString base;
    for (QChar c : displayName(card).trimmed()) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control || c == u'\u2028' ||
            c == u'\u2029')
            base += u'_';
        else
            base += c;
    }
    while (base.startsWith(u'.') || base.startsWith(u'-'))
        base.remove(0, 1);
    base = base.trimmed().left(100);
    if (base.isEmpty()) base = QStringLiteral("contact");
    return base + QStringLiteral(".vcf");
}

QByteArray VCardWriter::write(const EvNote& card, const QImage& photo)
{
    QByteArray out;
    addLine(out, QStringLiteral("BEGIN:VCARD"));
    addLine(out, QStringLiteral("VERSION:4.0"));
    addLine(out, QStringLiteral("FN:") + escapeText(displayName(card)));
    addLine(out, QStringLiteral("N:") + structured({part(card.name0()), part(card.name1()), {}, {}, {}}));
    if (!card.kana0().isEmpty()) addLine(out, QStringLiteral("X-PHONETIC-LAST-NAME:") + escapeText(card.kana0()));
    if (!card.kana1().isEmpty()) addLine(out, QStringLiteral("X-PHONETIC-FIRST-NAME:") + escapeText(card.kana1()));
    if (!card.company().isEmpty() || !card.department().isEmpty()) {
        QStringList org{part(card.company())};
        if (!card.department().isEmpty()) org.append(card.department());
        addLine(out, QStringLiteral("ORG:") + structured(org));
    }
    if (!card.email().isEmpty()) addLine(out, QStringLiteral("EMAIL:") + escapeText(card.email()));
    if (!card.tel().isEmpty()) addLine(out, QStringLiteral("TEL;VALUE=text;TYPE=voice:") + escapeText(card.tel()));
    if (!card.fax().isEmpty()) addLine(out, QStringLiteral("TEL;VALUE=text;TYPE=work,fax:") + escapeText(card.fax()));
    if (!card.url().isEmpty()) addLine(out, QStringLiteral("URL;TYPE=home:") + escapeText(card.url()));
    // post office box; extended; street; locality; region; postal code; country
    addLine(out, QStringLiteral("ADR:") + structured({{},
                                                      {},
                                                      part(card.address()),
                                                      part(card.addressCity()),
                                                      part(card.addressPref()),
                                                      part(card.zipcode()),
                                                      {}}));
    const QByteArray picture = pictureData(photo);
    if (!picture.isEmpty())
        addLine(out, QStringLiteral("PHOTO:data:image/png;base64,") + QString::fromLatin1(picture.toBase64()));
    addLine(out, QStringLiteral("END:VCARD"));
    return out;
}
