#pragma once

#include <QAbstractButton>
#include <QImage>

class QVariantAnimation;

// A photo of a card's photo strip: the image fitted into the button, its tag the photo's
// index. While pressed a dark layer fades in to half opacity (0.2 s) and out again.
class QVPhotoButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSide = 150;

    QVPhotoButton(const QImage& image, int tag, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    const QImage& image() const { return image_; }
    qreal highlightAlpha() const { return alpha_; }
    QSize sizeHint() const override { return {kSide, kSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setHighlighted(bool on);

    QImage image_;
    int tag_;
    qreal alpha_ = 0.0;
    QVariantAnimation* fade_ = nullptr;
};
