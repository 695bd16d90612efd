#pragma once

#include <QVariantMap>

#include <memory>

#include "ViewController.h"

class QPushButton;

namespace Ui {
class NewNBViewController;
}

// Creates a notebook on the service (off the GUI thread) and makes it the target notebook,
// then starts a sync and opens home. An empty name does nothing; a failure keeps the screen
// and the target notebook as they were.
class NewNBViewController : public ViewController {
    Q_OBJECT
public:
    NewNBViewController(ScreenContext& context, const QVariantMap& args = {});
    ~NewNBViewController() override;

    void viewDidAppear() override;
    void create();
    void cancel();

private:
    void setCreating(bool on);

    std::unique_ptr<Ui::NewNBViewController> ui_;
    QPushButton* done_ = nullptr;
    bool creating_ = false;
};
