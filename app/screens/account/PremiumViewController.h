#pragma once

#include <QVariantMap>

#include "PageViewController.h"

// The note service's premium-membership page, in the browser.
class PremiumViewController : public PageViewController {
    Q_OBJECT
public:
    PremiumViewController(ScreenContext& context, const QVariantMap& args = {});
};
