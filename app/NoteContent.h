#pragma once

#include "EvNote.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One photo as a note resource.
struct NoteResource {
    QByteArray body;
    QByteArray bodyHash;  // 16-byte MD5 of body
    QString mime;
    QString fileName;
};

// The note content document of a card (labelled lines and one media element per readable
// photo) and the resources that carry the photos.
class NoteContent {
public:
    static NoteContent build(const EvNote& card);
    // XML declaration, document type and the root start tag.
    static QString prefix();
    static QString suffix();
    // "jpg"/"jpeg" -> image/jpeg, "png" -> image/png, "gif" -> image/gif; empty otherwise.
    static QString mimeTypeForFileName(const QString& fileName);

    QString content;
    QList<NoteResource> resources;
};
