#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class EvNote;

// The card as a vCard 4.0 (RFC 6350): UTF-8, CRLF line ends, text values escaped, lines
// folded at 75 octets. The properties follow the address-book export of the detail screen:
// the names and their readings, the organisation, e-mail, telephone and fax, the web address,
// one address, and the first photo as a 60 x 60 PNG picture.
class VCardWriter {
public:
    static constexpr int kPictureSize = 60;

    // The card's vCard; photo is its first photo or a null image.
    static QByteArray write(const EvNote& card, const QImage& photo);

    // A text value with "\", ",", ";" and line breaks escaped; other control characters
    // (tab aside) are dropped.
    static QString escapeText(const QString& value);
    // Components of a structured value (N, ADR, ORG), each escaped, joined by ";".
    static QString structured(const QStringList& components);
    // One content line ended by CRLF, folded so that no line passes 75 octets and no UTF-8
    // sequence is cut.
    static QByteArray foldLine(const QByteArray& line);
    // The picture: the photo drawn stretched into a 60 x 60 square, as PNG bytes.
    static QByteArray pictureData(const QImage& photo);
    // A file name for the card's vCard: the name shown for the card (or "contact") with the
    // characters a file name must not carry replaced, and ".vcf".
    static QString suggestedFileName(const EvNote& card);
    // The whole name the detail screen shows: name0 and name1 with a blank between when
    // either has text, else the card's whole name.
    static QString displayName(const EvNote& card);
};
