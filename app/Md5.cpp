#include "Md5.h"

#include <md5.h>

QByteArray Md5::md5(const QByteArray& bytes)
{
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    uint8_t digest[MD5_DIGEST_LENGTH];
    MD5Final(digest, &ctx);
    return QByteArray(reinterpret_cast<const char*>(digest), MD5_DIGEST_LENGTH);
}

QByteArray Md5::md5(const QString& text)
{
    return md5(text.toUtf8());
}

QString Md5::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(md5(bytes).toHex());
}
