#include "CameraViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include "AlertPresenter.h"
#include "NavigationStack.h"
#include "PhotoImaging.h"
#include "PhotoSource.h"
#include "ui_CameraViewController.h"

namespace {

// The card-shaped guide over the preview (a 91:55 frame with corner marks); lets clicks through.
class GuideOverlay : public QWidget {
public:
    explicit GuideOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("guide"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF card = QSizeF(91, 55).scaled(QSizeF(size()) * 0.82, Qt::KeepAspectRatio);
        const QRectF frame(QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.5, Qt::DashLine));
        p.drawRect(frame);
        p.setPen(QPen(QColor(120, 200, 100), 4, Qt::SolidLine, Qt::SquareCap));
        const qreal arm = std::min(card.width(), card.height()) / 8;
        for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()}) {
            const qreal dx = corner.x() < frame.center().x() ? arm : -arm;
            const qreal dy = corner.y() < frame.center().y() ? arm : -arm;
            p.drawLine(corner, corner + QPointF(dx, 0));
            p.drawLine(corner, corner + QPointF(0, dy));
        }
    }
};

}  // namespace

CameraViewController::CameraViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::CameraViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("名刺撮影", ""));
    ui_->home->setText(tx("ホーム", "Home"));
    ui_->home->setToolTip(tx("ホームに戻る", "Back to the home screen"));
    ui_->camera->setText(tx("撮影", "Shutter"));
    ui_->album->setText(tx("ファイルを選ぶ…", "Choose file…"));
    ui_->flash->setText(tx("フラッシュ", "Flash"));
    ui_->noCameraLabel->setText(tx("カメラが見つかりません。\n名刺の写真のファイルを選んでください。",
                                   "No camera was found.\nChoose a photo file of the card."));
    ui_->noCameraLabel->setStyleSheet(QStringLiteral("color: #e0e0e0; font-size: 15px;"));
    ui_->preView->setAutoFillBackground(true);
    ui_->preView->setStyleSheet(QStringLiteral("#preView { background: #202020; }"));

    // the guide lies over the preview, added last so it stays on top
    guide_ = new GuideOverlay(ui_->preView);
    static_cast<QGridLayout*>(ui_->preView->layout())->addWidget(guide_, 0, 0);
    guide_->raise();

    connect(ui_->camera, &QPushButton::clicked, this, &CameraViewController::takePhotoAction);
    connect(ui_->flash, &QToolButton::clicked, this, &CameraViewController::changeFlash);
    connect(ui_->album, &QPushButton::clicked, this, &CameraViewController::choseCameraRole);
    connect(ui_->home, &QToolButton::clicked, this, &CameraViewController::tapGoHome);
    // keyboard: Return or Space takes the photo, Ctrl+O picks a file; Space on a focused button
    // of the screen presses that button, as anywhere else
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)}) {
        auto* shutter = new QShortcut(key, this);
        const bool space = key == QKeySequence(Qt::Key_Space);
        connect(shutter, &QShortcut::activated, this, [this, space] {
            auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (space && focused && focused != ui_->camera && isAncestorOf(focused)) {
                if (focused->isEnabled()) focused->click();
                return;
            }
            if (ui_->camera->isEnabled()) takePhotoAction();
        });
    }
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        if (ui_->album->isEnabled()) choseCameraRole();
    });

    PhotoSource* photos = source();
    hasCamera_ = photos && photos->hasCamera();
    ui_->noCameraLabel->setVisible(!hasCamera_);
    ui_->camera->setEnabled(hasCamera_);
    ui_->flash->setEnabled(false);
    ui_->flash->setChecked(false);
    ui_->album->setEnabled(photos != nullptr);
}

CameraViewController::~CameraViewController()
{
    if (sessionStarted_ && source()) source()->stopPreview();
}

PhotoSource* CameraViewController::source() const
{
    return platform().photos.get();
}

void CameraViewController::viewWillAppear()
{
    setNavigationBarHidden(true);
}

void CameraViewController::viewDidAppear()
{
    PhotoSource* photos = source();
    if (!hasCamera_ || !photos) return;
    if (!sessionStarted_) {
        sessionStarted_ = true;
        photos->startPreview(ui_->preView);
        guide_->raise();
        if (photos->hasFlash()) {
            // starts with the flash off
            bFlash_ = true;
            ui_->flash->setEnabled(true);
            changeFlash();
        } else {
            ui_->flash->setEnabled(false);
            bFlash_ = false;
        }
    } else {
        photos->startPreview(ui_->preView);
    }
}

void CameraViewController::changeFlash()
{
    PhotoSource* photos = source();
    if (!photos || !photos->setFlash(!bFlash_)) {
        ui_->flash->setChecked(bFlash_);
        return;
    }
    bFlash_ = !bFlash_;
    ui_->flash->setChecked(bFlash_);
}

void CameraViewController::takePhotoAction()
{
    PhotoSource* photos = source();
    if (!hasCamera_ || !photos) return;
    QPointer<CameraViewController> guard(this);
    ui_->camera->setEnabled(false);
    photos->captureStill([guard](const QImage& captured) {
        if (!guard) return;
        guard->ui_->camera->setEnabled(true);
        // a failed capture leaves the screen as it is
        if (captured.isNull()) return;
        guard->determine(guard->resultImage(captured));
    });
}

QImage CameraViewController::resultImage(const QImage& captured) const
{
    return PhotoImaging::cameraImage(captured, orientation_);
}

void CameraViewController::choseCameraRole()
{
    PhotoSource* photos = source();
    if (!photos) return;
    QPointer<CameraViewController> guard(this);
    photos->pickPhoto(this, [guard](const QString& path) {
        if (guard && !path.isEmpty()) guard->pickedFile(path);
    });
}

void CameraViewController::pickedFile(const QString& path)
{
    // a phone photo takes a good part of a second to decode: off the GUI thread
    const QString label = ui_->album->text();
    ui_->album->setText(tx("読み込み中…", "Reading…"));
    runService(
        [path] {
            QString error;
            QImage photo = PhotoImaging::readPickedPhoto(path, &error);
            return std::make_pair(photo, error);
        },
        [this, label](ServiceOutcome<std::pair<QImage, QString>> outcome) {
            ui_->album->setText(label);
            const QImage photo = outcome.value ? outcome.value->first : QImage();
            if (photo.isNull()) {
                alerts().showAlert(tx("エラー", "Error"),
                                   tx("この写真は読み込めません。", "This photo cannot be read.") + u'\n' +
                                       (outcome.value ? outcome.value->second : QString()),
                                   QStringLiteral("OK"));
                return;
            }
            determine(photo);
        },
        {ui_->album, ui_->camera});
}

void CameraViewController::tapGoHome()
{
    if (isModal()) {
        dismissModal();
        return;
    }
    if (navigationController()) navigationController()->pop();
}

void CameraViewController::determine(const QImage& photo)
{
    if (isModal()) {
        dismissModal(QVariant::fromValue(photo));
        return;
    }
    pushScreen(QStringLiteral("PhotoConfirmViewController"),
               {{QStringLiteral("cardPhoto"), QVariant::fromValue(photo)}});
}
