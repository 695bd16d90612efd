#pragma once

#include <QString>

// HTML character-entity coding of labelled values.
class HtmlEntities {
public:
    // & < > " ' and the HTML 4 special characters as named entities; line feed and carriage
    // return as character references; characters XML 1.0 forbids are dropped; the rest unchanged.
    static QString encode(const QString& text);
    // Every HTML 4 named entity (and &apos;) and every numeric reference is replaced by its
    // character; a numeric reference to 0, a surrogate or beyond U+10FFFF becomes U+FFFD.
    // Unknown names and malformed references stay as written.
    static QString decode(const QString& text);
    // Code point of a named entity, 0 when unknown.
    static char32_t lookup(QStringView name);
};
