#include "PhotoConfirmViewController.h"

#include <QKeySequence>
#include <QShortcut>

#include "NavigationStack.h"
#include "QVImageView.h"
#include "ui_PhotoConfirmViewController.h"

PhotoConfirmViewController::PhotoConfirmViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::PhotoConfirmViewController>()),
      cardPhoto_(args.value(QStringLiteral("cardPhoto")).value<QImage>())
{
    ui_->setupUi(this);
    setTitle(tx("調整と確認", "Adjust Photo"));
    setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("cancel"), [this] {
        if (navigationController()) navigationController()->pop();
    });
    done_ = setRightBarButton(tx("決定", "Done"), QStringLiteral("done"), [this] { doneSelect(); });
    setBackHidden(true);

    ui_->rotate->setText(tx("回転", "Rotate"));
    ui_->retake->setText(tx("再読み込み", "Retake"));
    ui_->toolbar->setStyleSheet(QStringLiteral("#toolbar { background: #3a3a3a; }"));
    connect(ui_->rotate, &QPushButton::clicked, ui_->photoImage, &QVImageView::rotate);
    connect(ui_->retake, &QPushButton::clicked, this, &PhotoConfirmViewController::disableEditMode);
    connect(ui_->photoImage, &QVImageView::clicked, this, &PhotoConfirmViewController::enableEditMode);
    // keyboard: R turns, E edits the corners, Escape leaves editing
    auto* rotateKey = new QShortcut(QKeySequence(Qt::Key_R), this);
    connect(rotateKey, &QShortcut::activated, ui_->photoImage, &QVImageView::rotate);
    auto* editKey = new QShortcut(QKeySequence(Qt::Key_E), this);
    connect(editKey, &QShortcut::activated, this, &PhotoConfirmViewController::enableEditMode);
    auto* leaveKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leaveKey, &QShortcut::activated, this, &PhotoConfirmViewController::disableEditMode);
    ui_->photoImage->setImage(cardPhoto_);
}

PhotoConfirmViewController::~PhotoConfirmViewController() = default;

QVImageView* PhotoConfirmViewController::photoImage() const
{
    return ui_->photoImage;
}

void PhotoConfirmViewController::viewWillAppear()
{
    setNavigationBarHidden(false);
    disableEditMode();
}

void PhotoConfirmViewController::enableEditMode()
{
    ui_->photoImage->setTapEnabled(false);
    ui_->toolbar->show();
    ui_->hint->setText(tx("四隅の丸を名刺の角に合わせてください。", "Drag the four circles onto the card's corners."));
    ui_->photoImage->setEditModeEnabled(true);
}

void PhotoConfirmViewController::disableEditMode()
{
    ui_->photoImage->setTapEnabled(true);
    ui_->toolbar->hide();
    ui_->hint->setText(tx("写真をクリックすると、回転と四隅の調整ができます。",
                          "Click the photo to turn it or to fit the card's corners."));
    ui_->photoImage->setEditModeEnabled(false);
}

void PhotoConfirmViewController::doneSelect()
{
    // one recognition from this screen at a time; Done stays off until the editor opens
    if (recognising_) return;
    const QImage shown = ui_->photoImage->displayedImage();
    if (shown.isNull()) return;
    recognising_ = true;
    done_->setEnabled(false);
    runService(
        [shown] {
            auto card = std::make_shared<EvNote>();
            card->addImage(shown);
            card->applyOCRAlone(true);
            return card;
        },
        [this](ServiceOutcome<EvNotePtr> outcome) {
            recognising_ = false;
            done_->setEnabled(true);
            if (!outcome.ok() || !outcome.value || !*outcome.value) return;
            pushScreen(QStringLiteral("CardEditViewController"),
                       {{QStringLiteral("note"), QVariant::fromValue(*outcome.value)}});
        },
        {ui_->rotate, ui_->retake});
}
