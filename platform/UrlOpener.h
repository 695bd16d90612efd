#pragma once

#include <QUrl>

// Hands a URL to the desktop (browser, mail program, dialler). Builders of card URLs encode
// their values; an opener never sees text pasted into a URL.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether some program takes URLs of this scheme ("https", "mailto", "tel").
    virtual bool canOpenScheme(const QString& scheme) const = 0;
    virtual bool openUrl(const QUrl& url) = 0;
};
