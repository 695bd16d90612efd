#pragma once

// Card notes for tests, the tour and benchmarks: labelled text and a photo
// of the card face drawn here.
#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <string>

#include "NoteServiceClients.h"

struct CardSpec {
    QString name0;
    QString name1;
    QString kana0;
    QString company;
    QString comkana;
    QString tel;
    QStringList tags{QStringLiteral("Scanned")};
    qint64 createdMs = 1000;
    bool photo = true;
    QColor tint = QColor(40, 90, 160);

    QString name() const
    {
        const bool latin = !name0.isEmpty() && name0.at(0).unicode() < 0x3000;
        return latin ? name1 + QLatin1Char(' ') + name0 : name0 + name1;
    }
};

// The face of the card, 800 x 484, as JPEG bytes.
inline QByteArray cardPhoto(const CardSpec& card, QSize size = QSize(800, 484))
{
    QImage face(size, QImage::Format_RGB32);
    face.fill(QColor(250, 250, 246));
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal k = size.width() / 800.0;
    p.fillRect(QRectF(0, 0, 22 * k, size.height()), card.tint);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(int(34 * k));
    p.setFont(font);
    p.setPen(card.tint);
    p.drawText(QRectF(60 * k, 40 * k, 700 * k, 60 * k), Qt::AlignLeft | Qt::AlignVCenter, card.company);
    font.setPixelSize(int(64 * k));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(QRectF(60 * k, 170 * k, 700 * k, 100 * k), Qt::AlignLeft | Qt::AlignVCenter, card.name());
    font.setPixelSize(int(28 * k));
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(70, 70, 70));
    p.drawText(QRectF(60 * k, 360 * k, 700 * k, 50 * k), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TEL ") + card.tel);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    face.save(&buffer, "JPEG", 85);
    return bytes;
}

// A photo as a note resource, with its MD5 body hash; hexHash gets the hash's digits for
// the note's media element.
inline edam::Resource photoResource(const QByteArray& bytes, const std::string& mime, std::string* hexHash = nullptr)
{
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    edam::Data data;
    data.__set_body(bytes.toStdString());
    data.__set_bodyHash(hash.toStdString());
    data.__set_size(int32_t(bytes.size()));
    edam::Resource r;
    r.__set_data(data);
    r.__set_mime(mime);
    if (hexHash) *hexHash = hash.toHex().toStdString();
    return r;
}

// A note of the service holding the card: labelled lines, its tags and, when asked, one photo.
inline edam::Note cardNote(const CardSpec& card, const std::string& notebookGuid, QByteArray photo = {})
{
    QStringList lines{QStringLiteral("NAME:") + card.name()};
    auto add = [&lines](const char* label, const QString& value) {
        if (!value.isEmpty()) lines.append(QLatin1String(label) + value.toHtmlEscaped());
    };
    add("NAME0:", card.name0);
    add("NAME1:", card.name1);
    add("KANA0:", card.kana0);
    add("COMPANY:", card.company);
    add("COMKANA:", card.comkana);
    add("TEL:", card.tel);
    std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>" +
                          lines.join(QLatin1Char('\n')).toStdString() + "\n";
    edam::Note n;
    if (card.photo) {
        if (photo.isEmpty()) photo = cardPhoto(card);
        std::string hash;
        n.__set_resources({photoResource(photo, "image/jpeg", &hash)});
        content += "<en-media type=\"image/jpeg\" hash=\"" + hash + "\"/>";
    }
    content += "</en-note>";
    n.__set_title((card.name0 + card.name1 + QLatin1Char('_') + card.company).toStdString());
    n.__set_content(content);
    std::vector<std::string> tags;
    for (const QString& t : card.tags)
        tags.push_back(t.toStdString());
    n.__set_tagNames(tags);
    n.__set_created(card.createdMs);
    n.__set_updated(card.createdMs);
    if (!notebookGuid.empty()) n.__set_notebookGuid(notebookGuid);
    return n;
}
