#include "Tour.h"

#include <QPainter>
#include <QTransform>

#include <opencv2/core.hpp>

#include "AlertPresenter.h"
#include "EnlargePhotoViewController.h"
#include "PhotoConfirmViewController.h"
#include "QVImageView.h"
#include "render/card.h"
#include "render/page.h"

namespace {

QImage renderedCard(uint64_t seed)
{
    vantrel::render::Page page;
    std::string error;
    if (!vantrel::render::renderCard(vantrel::render::CardStyle::Latin, seed, 1600, 960, &page, &error)) {
        qWarning("tour: no card photo: %s", error.c_str());
        QImage blank(1600, 960, QImage::Format_RGB32);
        blank.fill(Qt::white);
        return blank;
    }
    const cv::Mat& grey = page.image;
    return QImage(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8)
        .convertToFormat(QImage::Format_RGB32);
}

// The card photographed at a slant on a table: 1,600 x 1,200, the card's corners known.
QImage tablePhoto(const QImage& card, const QPolygonF& corners)
{
    QImage photo(1600, 1200, QImage::Format_RGB32);
    photo.fill(QColor(96, 84, 72));
    QPainter p(&photo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygonF flat(
        {QPointF(0, 0), QPointF(0, card.height()), QPointF(card.width(), card.height()), QPointF(card.width(), 0)});
    QTransform t;
    QTransform::quadToQuad(flat, corners, t);
    p.setTransform(t);
    p.drawImage(0, 0, card);
    return photo;
}

}  // namespace

void tourPhotos(Tour& tour)
{
    tour.showRoot(QStringLiteral("MenuViewController"));
    if (!tour.push(QStringLiteral("CameraViewController"))) return;
    tour.shot(QStringLiteral("camera-no-camera"));

    const QImage card = renderedCard(5);
    // top-left, bottom-left, bottom-right, top-right
    const QPolygonF corners({QPointF(250, 230), QPointF(170, 960), QPointF(1420, 1010), QPointF(1330, 170)});
    const QImage photo = tablePhoto(card, corners);
    auto* check = qobject_cast<PhotoConfirmViewController*>(tour.push(
        QStringLiteral("PhotoConfirmViewController"), {{QStringLiteral("cardPhoto"), QVariant::fromValue(photo)}}));
    if (!check) return;
    tour.shot(QStringLiteral("photo-check"));
    check->enableEditMode();
    tour.settle();
    QVImageView* view = check->photoImage();
    const QRectF shown = view->imageRect();
    const qreal scale = shown.width() / photo.width();
    QVDragView* handles[4] = {view->lt(), view->lb(), view->rb(), view->rt()};
    for (int i = 0; i < 4; ++i)
        handles[i]->setCenter(shown.topLeft() + corners[i] * scale);
    view->QVDragViewDidMove(handles[0]);
    tour.shot(QStringLiteral("photo-check-handles"));
    check->disableEditMode();
    tour.shot(QStringLiteral("photo-check-corrected"));

    auto note = std::make_shared<EvNote>();
    note->addImage(card);
    note->addImage(photo);
    const QVariantMap args{{QStringLiteral("note"), QVariant::fromValue(note)},
                           {QStringLiteral("toolbarVisible"), true},
                           {QStringLiteral("photoIndex"), 0}};
    auto* viewer =
        qobject_cast<EnlargePhotoViewController*>(tour.push(QStringLiteral("EnlargePhotoViewController"), args));
    if (!viewer) return;
    tour.shot(QStringLiteral("photo-viewer"));
    viewer->showActionSheet();
    tour.shot(QStringLiteral("photo-viewer-menu"));
    tour.closeDialogs();
}
