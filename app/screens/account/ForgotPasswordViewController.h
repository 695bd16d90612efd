#pragma once

#include <QVariantMap>

#include "PageViewController.h"

// Password reset: the note service's reset page, in the browser.
class ForgotPasswordViewController : public PageViewController {
    Q_OBJECT
public:
    ForgotPasswordViewController(ScreenContext& context, const QVariantMap& args = {});
};
