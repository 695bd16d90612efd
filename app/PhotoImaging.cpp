#include "PhotoImaging.h"

#include <QImageReader>
#include <QTransform>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

// A deep BGR copy of the image's pixels.
cv::Mat toBgr(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       size_t(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    return bgr;
}

QImage fromBgr(const cv::Mat& bgr)
{
    cv::Mat rgb;
    cv::cvtColor(bgr, rgb, cv::COLOR_BGR2RGB);
    return QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
}

void stretchContrast(cv::Mat& bgr)
{
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    double low = 0;
    double high = 0;
    cv::minMaxLoc(grey, &low, &high);
    const float d = float(high - low);
    if (d <= 0) return;
    bgr.convertTo(bgr, -1, 255.0f / d, -low * 255.0f / d);
}

// Largest distance, in output pixels, at which a corner may land from its target before the
// mapping counts as unusable (no exact mapping exists for three points in a line).
constexpr double kCornerTolerance = 0.5;

// The mapping of the corners onto the output's corners, or an empty matrix.
cv::Mat cornerHomography(const PhotoImaging::Corners& corners, QSize out)
{
    std::vector<cv::Point2d> src;
    for (const QPointF& p : corners) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return cv::Mat();
        src.emplace_back(p.x(), p.y());
    }
    const double right = out.width() - 1;
    const double bottom = out.height() - 1;
    const std::vector<cv::Point2d> dst{{0, 0}, {0, bottom}, {right, bottom}, {right, 0}};
    cv::Mat h;
    try {
        h = cv::findHomography(src, dst, 0, 3.0);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
    if (h.empty() || h.rows != 3 || h.cols != 3 || !cv::checkRange(h)) return cv::Mat();
    for (size_t i = 0; i < src.size(); ++i) {
        const double* r = h.ptr<double>(0);
        const double x = src[i].x;
        const double y = src[i].y;
        const double w = r[6] * x + r[7] * y + r[8];
        if (!(std::abs(w) > 1e-12)) return cv::Mat();
        const double u = (r[0] * x + r[1] * y + r[2]) / w;
        const double v = (r[3] * x + r[4] * y + r[5]) / w;
        if (!(std::hypot(u - dst[i].x, v - dst[i].y) <= kCornerTolerance)) return cv::Mat();
    }
    return h;
}

}  // namespace

int PhotoImaging::angleForOrientation(int orientation)
{
    static constexpr int kAngles[] = {0, 0, 180, 270, 90};
    return orientation >= 0 && orientation <= 4 ? kAngles[orientation] : 0;
}

QSize PhotoImaging::scaledSize(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    if (w <= kMaxSide && h <= kMaxSide) return size;
    if (w > h) return QSize(kMaxSide, int(float(h) * float(kMaxSide) / float(w)));
    return QSize(int(float(w) * float(kMaxSide) / float(h)), kMaxSide);
}

QImage PhotoImaging::scaledPhoto(const QImage& photo)
{
    const QSize size = scaledSize(photo.size());
    if (size == photo.size()) return photo;
    return photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PhotoImaging::cameraImage(const QImage& captured, int orientation)
{
    const QImage scaled = scaledPhoto(captured);
    const int angle = angleForOrientation(orientation);
    if (angle == 0 || scaled.isNull()) return scaled;
    // Qt turns clockwise for a positive angle (y grows downwards), as the camera's 90 does.
    return scaled.transformed(QTransform().rotate(angle));
}

QImage PhotoImaging::readPickedPhoto(const QString& path, QString* error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = reader.errorString();
        return QImage();
    }
    return scaledPhoto(image);
}

QImage PhotoImaging::rotated(const QImage& image, int angle)
{
    int a = angle % 360;
    if (a < 0) a += 360;
    if (a % 90 != 0) return QImage();
    if (a == 0) return image;
    // The view's 270 is a quarter turn clockwise, Qt's +90.
    return image.transformed(QTransform().rotate(360 - a));
}

QSize PhotoImaging::correctedSize(QSize originalSize, int angle)
{
    const int longer = qMax(originalSize.width(), originalSize.height());
    const int shorter = int(std::roundf(float(longer) * 55.0f / 91.0f));
    const bool portrait = (longer == originalSize.height()) != !isPortraitAngle(angle);
    return portrait ? QSize(shorter, longer) : QSize(longer, shorter);
}

QPointF PhotoImaging::remapToImage(QPointF viewPoint, QSizeF imageSize, QSizeF viewSize)
{
    const qreal w = imageSize.width();
    const qreal h = imageSize.height();
    const qreal vw = viewSize.width();
    const qreal vh = viewSize.height();
    if (w <= 0 || h <= 0 || vw <= 0 || vh <= 0) return QPointF(0, 0);
    qreal s;
    qreal dx = 0;
    qreal dy = 0;
    if (h / w < vh / vw) {
        s = vw / w;
        dy = (vh - h * s) * 0.5;
    } else {
        s = vh / h;
        dx = (vw - w * s) * 0.5;
    }
    return QPointF((viewPoint.x() - dx) / s, (viewPoint.y() - dy) / s);
}

std::optional<QImage> PhotoImaging::straightened(const QImage& turned, QSize outputSize, const Corners& corners)
{
    if (turned.isNull() || outputSize.isEmpty()) return std::nullopt;
    const cv::Mat h = cornerHomography(corners, outputSize);
    if (h.empty()) return std::nullopt;
    const cv::Mat src = toBgr(turned);
    cv::Mat dst;
    try {
        cv::warpPerspective(src, dst, h, cv::Size(outputSize.width(), outputSize.height()), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(kFillGrey));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    stretchContrast(dst);
    return fromBgr(dst);
}

QImage PhotoImaging::displayImage(const QImage& original, int angle, bool correction, bool editMode,
                                  const Corners& corners)
{
    const QImage turned = rotated(original, angle);
    if (!correction || editMode || turned.isNull()) return turned;
    return straightened(turned, correctedSize(original.size(), angle), corners).value_or(turned);
}

QImage PhotoImaging::stretchedContrast(const QImage& image)
{
    if (image.isNull()) return image;
    cv::Mat bgr = toBgr(image);
    stretchContrast(bgr);
    return fromBgr(bgr);
}
