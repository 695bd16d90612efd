#pragma once

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "render/card.h"
#include "render/page.h"

// A Latin card photo from the renderer (1,600 x 960).
inline QImage renderedCard(uint64_t seed)
{
    vantrel::render::Page page;
    std::string error;
    if (!vantrel::render::renderCard(vantrel::render::CardStyle::Latin, seed, 1600, 960, &page, &error)) {
        ADD_FAILURE() << error;
        return QImage();
    }
    const cv::Mat& grey = page.image;
    return QImage(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8)
        .convertToFormat(QImage::Format_RGB32);
}

// The card as a phone takes it: 4,000 x 3,000, the card in the middle of a darker table.
inline QImage phonePhoto(const QImage& card)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(qRgb(90, 80, 70));
    QPainter p(&photo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(400, 300, 3200, 1920), card);
    return photo;
}
