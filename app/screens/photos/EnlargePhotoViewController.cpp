#include "EnlargePhotoViewController.h"

#include <QKeySequence>
#include <QShortcut>

#include "AlertPresenter.h"
#include "NavigationStack.h"
#include "QVImageView.h"
#include "ui_EnlargePhotoViewController.h"

EnlargePhotoViewController::EnlargePhotoViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::EnlargePhotoViewController>()),
      note_(args.value(QStringLiteral("note")).value<EvNotePtr>()),
      photoIndex_(args.value(QStringLiteral("photoIndex"), 0).toInt()),
      toolbarVisible_(args.value(QStringLiteral("toolbarVisible"), false).toBool())
{
    ui_->setupUi(this);
    ui_->complete->setText(tx("完了", "Done"));
    ui_->complete->setToolTip(tx("回転を保存して戻る", "Keep a turn and go back"));
    ui_->back->setText(tx("戻る", "Back"));
    ui_->back->setToolTip(tx("回転を保存せずに戻る", "Go back without keeping a turn"));
    ui_->trash->setText(tx("削除", "Delete"));
    ui_->menu->setText(tx("メニュー…", "Menu…"));
    ui_->prev->setToolTip(tx("前の写真", "Previous photo"));
    ui_->next->setToolTip(tx("次の写真", "Next photo"));
    ui_->topBar->setStyleSheet(QStringLiteral("#topBar { background: #2c2c2c; } #position { color: #dddddd; }"));
    ui_->tbar->setStyleSheet(QStringLiteral("#tbar { background: #2c2c2c; }"));
    ui_->iv->setTapEnabled(false);
    connect(ui_->prev, &QToolButton::clicked, this, &EnlargePhotoViewController::prevPhoto);
    connect(ui_->next, &QToolButton::clicked, this, &EnlargePhotoViewController::nextPhoto);
    connect(ui_->trash, &QPushButton::clicked, this, &EnlargePhotoViewController::deletePhoto);
    connect(ui_->menu, &QPushButton::clicked, this, &EnlargePhotoViewController::showActionSheet);
    connect(ui_->complete, &QPushButton::clicked, this, &EnlargePhotoViewController::tapComplete);
    connect(ui_->back, &QPushButton::clicked, this, [this] {
        if (!working_) done();
    });
    // keyboard: arrows browse, Delete deletes, Return keeps a turn and leaves
    auto* left = new QShortcut(QKeySequence(Qt::Key_Left), this);
    connect(left, &QShortcut::activated, ui_->prev, &QToolButton::animateClick);
    auto* right = new QShortcut(QKeySequence(Qt::Key_Right), this);
    connect(right, &QShortcut::activated, ui_->next, &QToolButton::animateClick);
    auto* del = new QShortcut(QKeySequence(QKeySequence::Delete), this);
    connect(del, &QShortcut::activated, this, [this] {
        if (ui_->trash->isEnabled()) deletePhoto();
    });
    auto* ret = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(ret, &QShortcut::activated, ui_->complete, &QPushButton::animateClick);
    setBackHidden(true);

    showPhoto();
    ui_->prev->setEnabled(false);
    updateButtons();
}

EnlargePhotoViewController::~EnlargePhotoViewController() = default;

QVImageView* EnlargePhotoViewController::iv() const
{
    return ui_->iv;
}

void EnlargePhotoViewController::viewWillAppear()
{
    setNavigationBarHidden(true);
    ui_->trash->setEnabled(toolbarVisible_ && !working_);
    ui_->menu->setEnabled(toolbarVisible_ && !working_);
}

bool EnlargePhotoViewController::updatesService() const
{
    return toolbarVisible_ && note_ && !note_->isNew();
}

void EnlargePhotoViewController::showPhoto()
{
    const int count = note_ ? note_->getImageCount() : 0;
    const QImage photo = count > photoIndex_ && photoIndex_ >= 0 ? note_->imageAtIndex(photoIndex_) : QImage();
    ui_->iv->setImage(photo);
    ui_->position->setText(count > 0 ? QStringLiteral("%1 / %2").arg(photoIndex_ + 1).arg(count) : QString());
}

void EnlargePhotoViewController::updateButtons()
{
    const int count = note_ ? note_->getImageCount() : 0;
    ui_->next->setEnabled(photoIndex_ + 1 < count);
    ui_->prev->setEnabled(photoIndex_ > 0);
}

void EnlargePhotoViewController::nextPhoto()
{
    const int count = note_ ? note_->getImageCount() : 0;
    if (photoIndex_ + 1 >= count) return;
    ++photoIndex_;
    showPhoto();
    updateButtons();
}

void EnlargePhotoViewController::prevPhoto()
{
    if (photoIndex_ <= 0) return;
    --photoIndex_;
    showPhoto();
    updateButtons();
}

void EnlargePhotoViewController::done()
{
    if (navigationController()) navigationController()->pop();
}

void EnlargePhotoViewController::keepTurn()
{
    if (ui_->iv->angle() % 360 != 0 && note_) note_->updateImage(ui_->iv->displayedImage(), photoIndex_);
}

void EnlargePhotoViewController::saveAndUpload(std::function<void(bool ok)> then)
{
    if (!updatesService()) {
        then(true);
        return;
    }
    EvNotePtr card = note_;
    working_ = true;
    runService(
        [card] {
            card->saveToLocal();
            return card->sendToEvernote();
        },
        [this, then = std::move(then)](ServiceOutcome<bool> outcome) {
            working_ = false;
            then(outcome.ok() && outcome.value.value_or(false));
        },
        {ui_->trash, ui_->menu, ui_->complete});
}

void EnlargePhotoViewController::tapComplete()
{
    if (working_) return;
    const bool turned = ui_->iv->angle() % 360 != 0;
    keepTurn();
    auto leave = [this](bool = true) {
        setNavigationBarHidden(false);
        done();
    };
    if (turned)
        saveAndUpload(leave);
    else
        leave();
}

void EnlargePhotoViewController::deletePhoto()
{
    if (!toolbarVisible_ || working_ || !note_ || photoIndex_ >= note_->getImageCount()) return;
    QPointer<EnlargePhotoViewController> guard(this);
    alerts().ask(
        tx("確認", "Confirmation"), tx("削除してよろしいですか？", "OK to delete?"),
        {tx("いいえ", "NO"), tx("はい", "YES")}, [guard](int button) {
            if (!guard || button != 1) return;
            EnlargePhotoViewController* self = guard;
            self->note_->delImageAtIndex(self->photoIndex_);
            const int count = self->note_->getImageCount();
            if (self->photoIndex_ >= count && count > 0) self->photoIndex_ = count - 1;
            self->showPhoto();
            self->updateButtons();
            const int left = count;
            self->saveAndUpload([guard, left](bool ok) {
                if (!guard) return;
                // the upload fetches back a photo the note still needs (its last one)
                if (ok && guard->note_->getImageCount() == left) {
                    guard->alerts().showAlert(guard->tx("お知らせ", "Information"),
                                              guard->tx("画像の削除処理が完了しました。", "Image deletion completed"),
                                              QStringLiteral("OK"));
                    return;
                }
                guard->showPhoto();
                guard->updateButtons();
                guard->alerts().showAlert(
                    guard->tx("エラー", "Error"),
                    guard->tx("ノートの画像を削除できませんでした。", "The image could not be deleted from the note."),
                    QStringLiteral("OK"));
            });
        });
}

void EnlargePhotoViewController::showActionSheet()
{
    if (!toolbarVisible_ || working_) return;
    QPointer<EnlargePhotoViewController> guard(this);
    alerts().actionSheet(QString(),
                         {tx("画像を回転", "Rotate image"), tx("OCRしてメモに保存", "OCR and save to memo"),
                          tx("OCRして上書き", "OCR and save"), tx("キャンセル", "Cancel")},
                         [guard](int button) {
                             if (!guard) return;
                             switch (button) {
                             case RotateImage:
                                 guard->ui_->iv->rotate();
                                 break;
                             case OcrToMemo:
                                 guard->recognize(true);
                                 break;
                             case OcrOverwrite:
                                 guard->recognize(false);
                                 break;
                             default:
                                 break;  // Cancel only closes the sheet
                             }
                         });
}

void EnlargePhotoViewController::recognize(bool toMemo)
{
    if (working_ || !note_) return;
    const QImage shown = ui_->iv->displayedImage();
    if (shown.isNull()) return;
    working_ = true;
    EvNotePtr card = note_;
    runService([card, shown, toMemo] { return card->applyOCRToImage(shown, true, true, toMemo); },
               [this](ServiceOutcome<bool>) {
                   working_ = false;
                   keepTurn();
                   saveAndUpload([this](bool) { done(); });
               },
               {ui_->trash, ui_->menu, ui_->complete});
}
