#pragma once

#include <QVariantMap>

#include "PageViewController.h"

// The manual: a page bundled with the program in the user's language, in the browser.
class HelpViewController : public PageViewController {
    Q_OBJECT
public:
    HelpViewController(ScreenContext& context, const QVariantMap& args = {});

    // The bundled page of that language; an empty string when it is not installed.
    static QString manualFile(bool japanese);
};
