#include "PhotoStrip.h"

#include "EvNote.h"
#include "QVPhotoButton.h"

#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>

namespace {
constexpr int kThumbnailLength = 2 * QVPhotoButton::kSide;  // sharp at 200 % scaling
}

PhotoStrip::PhotoStrip(QScrollArea* area) : QObject(area), area_(area)
{
    area_->setFrameShape(QFrame::NoFrame);
    area_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget"
                                        " { background: rgb(63, 63, 63); }"));
    area_->setWidgetResizable(true);
}

bool PhotoStrip::hasMissingPhoto(const EvNote& note)
{
    for (int i = 0; i < note.getImageCount(); ++i) {
        if (note.cachedImageAtIndex(i, 0).isNull() && !QFile::exists(note.photoPath(i))) return true;
    }
    return false;
}

void PhotoStrip::reload(const std::shared_ptr<EvNote>& note)
{
    auto* contents = new QWidget;
    contents->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(contents);
    row->setContentsMargins(kSpacing, 20, kSpacing, 20);
    row->setSpacing(kSpacing);
    const int count = note ? note->getImageCount() : 0;
    for (int i = 0; i < count; ++i) {
        QImage image;
        // only what is here: a photo to download must not stall the window
        if (!note->cachedImageAtIndex(i, kThumbnailLength).isNull() || !note->cachedImageAtIndex(i, 0).isNull() ||
            QFile::exists(note->photoPath(i)))
            image = note->imageAtIndex(i, kThumbnailLength);
        if (image.isNull()) {
            row->addSpacing(QVPhotoButton::kSide);
            continue;
        }
        auto* button = new QVPhotoButton(image, i, contents);
        button->setObjectName(QStringLiteral("photo%1").arg(i));
        button->setAccessibleName(QStringLiteral("photo %1").arg(i + 1));
        connect(button, &QAbstractButton::clicked, this, [this, i] { emit thumbnailTapped(i); });
        row->addWidget(button);
    }
    row->addStretch(1);
    area_->setWidget(contents);  // the old contents are deleted
}
