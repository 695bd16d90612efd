#pragma once

#include <QVariantMap>

#include <memory>

#include "Notifications.h"
#include "ViewController.h"

namespace Ui {
class EnlargePhotoViewController;
}
class QVImageView;

// The photos of one card, one at a time: browse, turn, delete, recognise again. From the card
// editor its toolbar acts (for a card not yet on the service the changes stay in the card for
// the editor's Save; for one on the service they update its note); from the card detail
// screen it only shows.
class EnlargePhotoViewController : public ViewController {
    Q_OBJECT
public:
    // Action sheet buttons.
    enum SheetButton { RotateImage = 0, OcrToMemo = 1, OcrOverwrite = 2, CancelSheet = 3 };

    EnlargePhotoViewController(ScreenContext& context, const QVariantMap& args = {});
    ~EnlargePhotoViewController() override;

    void viewWillAppear() override;

    void prevPhoto();
    void nextPhoto();
    void deletePhoto();
    void showActionSheet();
    void done();
    void tapComplete();

    const EvNotePtr& note() const { return note_; }
    int photoIndex() const { return photoIndex_; }
    bool toolbarVisible() const { return toolbarVisible_; }
    QVImageView* iv() const;

private:
    void showPhoto();
    void updateButtons();
    // The card is on the service and this viewer may change it there.
    bool updatesService() const;
    // Saves and uploads a card on the service; then gets whether that went well.
    void saveAndUpload(std::function<void(bool ok)> then);
    void recognize(bool toMemo);
    void keepTurn();

    std::unique_ptr<Ui::EnlargePhotoViewController> ui_;
    EvNotePtr note_;
    int photoIndex_ = 0;
    bool toolbarVisible_ = false;
    bool working_ = false;
};
