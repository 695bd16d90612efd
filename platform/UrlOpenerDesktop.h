#pragma once

#include "UrlOpener.h"

// The desktop's URL handlers (xdg-open through QDesktopServices).
class UrlOpenerDesktop : public UrlOpener {
public:
    bool canOpenScheme(const QString& scheme) const override;
    bool openUrl(const QUrl& url) override;
};
