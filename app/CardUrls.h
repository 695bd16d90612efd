#pragma once

#include <QString>
#include <QUrl>

// The links a card's fields open: a telephone number, a mail address and a map query. Each
// is built from the field with proper encoding; a value that gives no sound link gives an
// invalid QUrl, which is never opened.
class CardUrls {
public:
    // Host of the web map service whose query page answers "/maps?q=".
    static constexpr const char* kMapHost = "maps.google.com";

    // The dialable form of a telephone field: the first number in it (from its first digit,
    // "+", "*" or "#" to the first character that cannot belong to a number), its digits, "*",
    // "#", "-" and "." kept and a leading "+"; full-width digits read as digits. Empty when
    // the number holds no digit.
    static QString dialableNumber(const QString& value);
    // "tel:" and the dialable number (RFC 3966 local or global number).
    static QUrl telUrl(const QString& value);

    // The trimmed field when it is exactly one mail address (a dot-atom
    // local part and a host name), else empty.
    static QString checkedMailAddress(const QString& value);
    // "mailto:" and the checked address, percent-encoded, without any query part.
    static QUrl mailtoUrl(const QString& value);

    // https on the map host, "/maps", and the trimmed address as the one query item "q".
    static QUrl mapUrl(const QString& address);
};
