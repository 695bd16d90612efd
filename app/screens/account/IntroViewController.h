#pragma once

#include <QVariantMap>

#include <memory>

#include "ViewController.h"

namespace Ui {
class IntroViewController;
}

// The welcome of the first launch: a click anywhere, or Return or Space, opens the sign-in.
class IntroViewController : public ViewController {
    Q_OBJECT
public:
    IntroViewController(ScreenContext& context, const QVariantMap& args = {});
    ~IntroViewController() override;

    void viewDidAppear() override;
    void tapToSignIn();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::IntroViewController> ui_;
};
