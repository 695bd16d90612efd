#pragma once

#include <QVariantMap>

#include <memory>

#include "ViewController.h"

namespace Ui {
class MenuViewController;
}

// The home screen. While it shows, the state object's home flag is on (the sync tick needs it).
class MenuViewController : public ViewController {
    Q_OBJECT
public:
    MenuViewController(ScreenContext& context, const QVariantMap& args = {});
    ~MenuViewController() override;

    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    std::unique_ptr<Ui::MenuViewController> ui_;
};
