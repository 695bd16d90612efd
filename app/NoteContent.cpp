#include "NoteContent.h"

#include "Md5.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {

QString mimeTypeOfBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format == "jpeg") return QStringLiteral("image/jpeg");
    if (format == "png") return QStringLiteral("image/png");
    if (format == "gif") return QStringLiteral("image/gif");
    return QString();
}

}  // namespace

QString NoteContent::prefix()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n"
                          "<en-note>");
}

QString NoteContent::suffix()
{
    return QStringLiteral("</en-note>");
}

QString NoteContent::mimeTypeForFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0) return QString();
    const QString ext = fileName.mid(dot + 1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("png")) return QStringLiteral("image/png");
    if (ext == QLatin1String("gif")) return QStringLiteral("image/gif");
    return QString();
}

NoteContent NoteContent::build(const EvNote& card)
{
    NoteContent note;
    QString media;
    for (int i = 0; i < card.getImageCount(); ++i) {
        const QString path = card.photoPath(i);
        if (path.isEmpty()) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        NoteResource resource;
        resource.body = file.readAll();
        resource.fileName = card.photoFileNames()->at(i);
        resource.mime = mimeTypeForFileName(resource.fileName);
        // A photo whose name tells no type is typed by its bytes; the service refuses untyped media.
        if (resource.mime.isEmpty()) resource.mime = mimeTypeOfBytes(resource.body);
        if (resource.mime.isEmpty()) continue;
        resource.bodyHash = Md5::md5(resource.body);
        media += QStringLiteral("<en-media type=\"%1\" hash=\"%2\"/>")
                     .arg(resource.mime, QString::fromLatin1(resource.bodyHash.toHex()));
        note.resources.append(resource);
    }
    note.content = prefix() + card.formattedProperties() + media + suffix();
    return note;
}
