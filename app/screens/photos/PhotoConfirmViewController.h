#pragma once

#include <QImage>
#include <QVariantMap>

#include <memory>

#include "Notifications.h"
#include "ViewController.h"

namespace Ui {
class PhotoConfirmViewController;
}
class QVImageView;
class QPushButton;

// The photo check: turn the photo, straighten the card with four handles, and confirm it;
// Done recognises the photo as shown into a new card and opens the card editor.
class PhotoConfirmViewController : public ViewController {
    Q_OBJECT
public:
    PhotoConfirmViewController(ScreenContext& context, const QVariantMap& args = {});
    ~PhotoConfirmViewController() override;

    void viewWillAppear() override;

    void enableEditMode();
    void disableEditMode();
    void doneSelect();

    QVImageView* photoImage() const;
    QPushButton* doneButton() const { return done_; }
    const QImage& cardPhoto() const { return cardPhoto_; }

private:
    std::unique_ptr<Ui::PhotoConfirmViewController> ui_;
    QImage cardPhoto_;
    QPushButton* done_ = nullptr;
    bool recognising_ = false;
};
