#pragma once

#include <QByteArray>
#include <QString>

// RFC 1321 digest of photo bytes (resource body hash and media hash).
class Md5 {
public:
    static QByteArray md5(const QByteArray& bytes);  // 16 raw bytes
    static QByteArray md5(const QString& text);      // of the UTF-8 bytes
    static QString hex(const QByteArray& bytes);     // 32 lower-case hex digits of md5(bytes)
};
