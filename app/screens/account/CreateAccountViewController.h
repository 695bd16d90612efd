#pragma once

#include <QVariantMap>

#include "PageViewController.h"

// Account creation: the note service's own sign-up page, in the browser.
class CreateAccountViewController : public PageViewController {
    Q_OBJECT
public:
    CreateAccountViewController(ScreenContext& context, const QVariantMap& args = {});
};
