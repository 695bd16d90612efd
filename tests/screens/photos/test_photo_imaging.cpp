// Scaling, turning, reading, straightening and contrast of card photos.
#include "PhotoImaging.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <functional>

namespace {

// Every pixel carries its own place: red = x, green = y (images up to 256 x 256).
QImage placeCoded(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    return image;
}

// Checks that out(x, y) == in(from(x, y)) for every pixel of out.
void expectMapping(const QImage& in, const QImage& out, QSize outSize, const std::function<QPoint(int, int)>& from,
                   const char* what)
{
    ASSERT_EQ(out.size(), outSize) << what;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QPoint p = from(x, y);
            ASSERT_EQ(out.pixel(x, y) & 0xFFFFFF, in.pixel(p) & 0xFFFFFF) << what << " at " << x << "," << y;
        }
}

enum class Turn { None, Clockwise, Half, Counter };

// Where a pixel of the turned image comes from in a w x h image.
std::function<QPoint(int, int)> sourceOf(Turn turn, int w, int h)
{
    switch (turn) {
    case Turn::Clockwise:
        return [h](int x, int y) { return QPoint(y, h - 1 - x); };
    case Turn::Counter:
        return [w](int x, int y) { return QPoint(w - 1 - y, x); };
    case Turn::Half:
        return [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); };
    case Turn::None:
        break;
    }
    return [](int x, int y) { return QPoint(x, y); };
}

QSize turnedSize(Turn turn, int w, int h)
{
    return turn == Turn::Clockwise || turn == Turn::Counter ? QSize(h, w) : QSize(w, h);
}

// Four colour quarters: red top-left, green top-right, blue bottom-left, white bottom-right.
QRgb quarterColour(int x, int y, int w, int h)
{
    const bool right = x >= w / 2;
    const bool bottom = y >= h / 2;
    if (!bottom) return right ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
    return right ? qRgb(255, 255, 255) : qRgb(0, 0, 255);
}

// An EXIF segment holding only the orientation tag.
QByteArray exifOrientation(int orientation)
{
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                    // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // orientation, SHORT, count 1
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0');  // no next directory
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// A JPEG of the given upright picture stored so that a reader applying the EXIF orientation
// shows it upright again.
QByteArray storedJpeg(int orientation, int w, int h)
{
    const bool swapped = orientation >= 5;
    const int sw = swapped ? h : w;
    const int sh = swapped ? w : h;
    QImage stored(sw, sh, QImage::Format_RGB32);
    // display (x, y) shows stored(from(x, y))
    const std::function<QPoint(int, int)> from[9] = {
        nullptr,
        [](int x, int y) { return QPoint(x, y); },
        [w](int x, int y) { return QPoint(w - 1 - x, y); },
        [w, h](int x, int y) { return QPoint(w - 1 - x, h - 1 - y); },
        [h](int x, int y) { return QPoint(x, h - 1 - y); },
        [](int x, int y) { return QPoint(y, x); },
        [w](int x, int y) { return QPoint(y, w - 1 - x); },
        [w, h](int x, int y) { return QPoint(h - 1 - y, w - 1 - x); },
        [h](int x, int y) { return QPoint(h - 1 - y, x); },
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            stored.setPixel(from[orientation](x, y), quarterColour(x, y, w, h));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(stored.save(&buffer, "JPEG", 95));
    return jpeg.left(2) + exifOrientation(orientation) + jpeg.mid(2);
}

// A photo of a white card with a black square at its middle, seen in perspective on a table.
struct CardScene {
    QImage photo;
    PhotoImaging::Corners corners;
};

CardScene cardScene()
{
    CardScene scene;
    scene.photo = QImage(1600, 1200, QImage::Format_RGB32);
    scene.photo.fill(qRgb(70, 70, 70));
    scene.corners = {QPointF(300, 250), QPointF(200, 950), QPointF(1450, 1000), QPointF(1300, 200)};
    QPainter p(&scene.photo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(QPolygonF({scene.corners[0], scene.corners[1], scene.corners[2], scene.corners[3]}));
    // the middle of the card: where the diagonals cross
    QLineF a(scene.corners[0], scene.corners[2]);
    QLineF b(scene.corners[1], scene.corners[3]);
    QPointF middle;
    a.intersects(b, &middle);
    p.setBrush(QColor(30, 30, 30));
    p.drawEllipse(middle, 40, 40);
    return scene;
}

int grey(QRgb c)
{
    return qGray(c);
}

}  // namespace

TEST(CameraPhoto, ScalingKeepsTheLongerSideWithin1600)
{
    struct Case {
        int w, h, sw, sh;
    };
    const Case cases[] = {
        {3264, 2448, 1600, 1200}, {2448, 3264, 1200, 1600}, {1600, 1200, 1600, 1200}, {2000, 2000, 1600, 1600},
        {4000, 3000, 1600, 1200}, {1601, 1000, 1600, 999},  {1000, 1601, 999, 1600},  {1600, 1600, 1600, 1600},
        {640, 480, 640, 480},     {5000, 7, 1600, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoImaging::scaledSize(QSize(c.w, c.h)), QSize(c.sw, c.sh)) << c.w << "x" << c.h;
    const QImage big(3264, 2448, QImage::Format_RGB32);
    EXPECT_EQ(PhotoImaging::scaledPhoto(big).size(), QSize(1600, 1200));
}

TEST(CameraPhoto, EachOrientationCodeTurnsAsTheDeviceWasHeld)
{
    struct Case {
        int orientation, angle;
        Turn turn;
    };
    const Case cases[] = {
        {0, 0, Turn::None},       {1, 0, Turn::None}, {2, 180, Turn::Half}, {3, 270, Turn::Counter},
        {4, 90, Turn::Clockwise}, {5, 0, Turn::None}, {-1, 0, Turn::None},
    };
    const QImage in = placeCoded(40, 30);
    for (const Case& c : cases) {
        EXPECT_EQ(PhotoImaging::angleForOrientation(c.orientation), c.angle) << c.orientation;
        const QImage out = PhotoImaging::cameraImage(in, c.orientation);
        expectMapping(in, out, turnedSize(c.turn, 40, 30), sourceOf(c.turn, 40, 30),
                      ("orientation " + std::to_string(c.orientation)).c_str());
    }
    // held in landscape left: a 3264 x 2448 still is scaled first, then turned
    EXPECT_EQ(PhotoImaging::cameraImage(QImage(3264, 2448, QImage::Format_RGB32), 3).size(), QSize(1200, 1600));
    EXPECT_EQ(PhotoImaging::cameraImage(QImage(1600, 1200, QImage::Format_RGB32), 3).size(), QSize(1200, 1600));
}

TEST(PhotoView, EachRotateAddsAQuarterTurnClockwise)
{
    struct Case {
        int angle;
        Turn turn;
    };
    const Case cases[] = {
        {0, Turn::None},         {-90, Turn::Clockwise}, {-180, Turn::Half},  {-270, Turn::Counter}, {-360, Turn::None},
        {-450, Turn::Clockwise}, {270, Turn::Clockwise}, {90, Turn::Counter}, {180, Turn::Half},
    };
    const QImage in = placeCoded(40, 30);
    for (const Case& c : cases)
        expectMapping(in, PhotoImaging::rotated(in, c.angle), turnedSize(c.turn, 40, 30), sourceOf(c.turn, 40, 30),
                      ("angle " + std::to_string(c.angle)).c_str());
    EXPECT_TRUE(PhotoImaging::rotated(in, 45).isNull());
    EXPECT_TRUE(PhotoImaging::isPortraitAngle(-180));
    EXPECT_FALSE(PhotoImaging::isPortraitAngle(-270));
}

TEST(PickedPhoto, EveryExifOrientationComesOutUprightWithin1600)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int w = 2000;
    const int h = 1500;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(QStringLiteral("photo%1.jpg").arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(storedJpeg(orientation, w, h));
        file.close();

        QString error;
        const QImage photo = PhotoImaging::readPickedPhoto(path, &error);
        ASSERT_FALSE(photo.isNull()) << orientation << ": " << error.toStdString();
        EXPECT_EQ(photo.size(), QSize(1600, 1200)) << orientation;
        // each quarter's middle shows its colour
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const int x = 400 + 800 * qx;
                const int y = 300 + 600 * qy;
                const QRgb want = quarterColour(x, y, 1600, 1200);
                const QRgb got = photo.pixel(x, y);
                EXPECT_NEAR(qRed(got), qRed(want), 24) << orientation << " quarter " << qx << qy;
                EXPECT_NEAR(qGreen(got), qGreen(want), 24) << orientation << " quarter " << qx << qy;
                EXPECT_NEAR(qBlue(got), qBlue(want), 24) << orientation << " quarter " << qx << qy;
            }
    }
    QString error;
    EXPECT_TRUE(PhotoImaging::readPickedPhoto(dir.filePath("missing.jpg"), &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

TEST(PhotoCheck, OutputSizesFollowTheLongerSideAndTheTurn)
{
    struct Case {
        int w, h, angle, ow, oh;
    };
    const Case cases[] = {
        {1600, 1200, 0, 1600, 967},    {1600, 1200, -90, 967, 1600},  {1600, 1200, -180, 1600, 967},
        {1600, 1200, -270, 967, 1600}, {1600, 1200, -360, 1600, 967}, {1200, 1600, 0, 967, 1600},
        {1200, 1600, -90, 1600, 967},  {1000, 1000, 0, 604, 1000},    {1000, 1000, -90, 1000, 604},
        {1000, 1000, -180, 604, 1000}, {91, 55, 0, 91, 55},           {640, 480, 0, 640, 387},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoImaging::correctedSize(QSize(c.w, c.h), c.angle), QSize(c.ow, c.oh))
            << c.w << "x" << c.h << " at " << c.angle;
}

TEST(PhotoCheck, HandlePointsRemapThroughTheAspectFit)
{
    struct Case {
        QSizeF image, view;
        QPointF at, pixel;
    };
    const Case cases[] = {
        // wide photo in a square view: bands above and below
        {{1600, 1200}, {800, 800}, {400, 100}, {800, 0}},
        {{1600, 1200}, {800, 800}, {0, 700}, {0, 1200}},
        {{1600, 1200}, {800, 800}, {50, 50}, {100, -100}},
        // tall photo: bands left and right
        {{1200, 1600}, {800, 800}, {100, 0}, {0, 0}},
        {{1200, 1600}, {800, 800}, {700, 800}, {1200, 1600}},
        // same shape: no bands
        {{1600, 1200}, {400, 300}, {200, 150}, {800, 600}},
        // nothing shown, or no view
        {{0, 0}, {400, 300}, {200, 150}, {0, 0}},
        {{1600, 1200}, {0, 0}, {200, 150}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPointF got = PhotoImaging::remapToImage(c.at, c.image, c.view);
        EXPECT_NEAR(got.x(), c.pixel.x(), 1e-9) << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(got.y(), c.pixel.y(), 1e-9) << c.image.width() << "x" << c.image.height();
    }
}

TEST(PhotoCheck, ContrastStretchSpansTheGreyLevels)
{
    QImage ramp(161, 4, QImage::Format_RGB32);
    for (int x = 0; x < ramp.width(); ++x)
        for (int y = 0; y < 4; ++y)
            ramp.setPixel(x, y, qRgb(40 + x, 40 + x, 40 + x));
    const QImage out = PhotoImaging::stretchedContrast(ramp);
    EXPECT_EQ(grey(out.pixel(0, 0)), 0);
    EXPECT_EQ(grey(out.pixel(160, 0)), 255);
    EXPECT_NEAR(grey(out.pixel(80, 0)), 128, 1);

    for (QRgb flat : {qRgb(90, 90, 90), qRgb(200, 60, 20)}) {
        QImage plain(30, 20, QImage::Format_RGB32);
        plain.fill(flat);
        const QImage same = PhotoImaging::stretchedContrast(plain);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(same.pixel(x, y) & 0xFFFFFF, flat & 0xFFFFFF);
    }
}

TEST(PhotoCheck, HandlesOnTheCardsCornersStraightenIt)
{
    const CardScene scene = cardScene();
    const QSize size = PhotoImaging::correctedSize(scene.photo.size(), 0);
    ASSERT_EQ(size, QSize(1600, 967));
    const auto card = PhotoImaging::straightened(scene.photo, size, scene.corners);
    ASSERT_TRUE(card.has_value());
    ASSERT_EQ(card->size(), size);
    // the card fills the output, stretched to white; the table is gone
    for (const QPoint p : {QPoint(20, 20), QPoint(1580, 20), QPoint(20, 947), QPoint(1580, 947), QPoint(800, 150)})
        EXPECT_GE(grey(card->pixel(p)), 245) << p.x() << "," << p.y();
    // the dark mark sits at the middle, stretched to black
    EXPECT_LE(grey(card->pixel(800, 483)), 10);

    const QImage shown = PhotoImaging::displayImage(scene.photo, 0, true, false, scene.corners);
    EXPECT_EQ(shown.size(), size);
    // in edit mode, or with the correction off, the turned photo
    EXPECT_EQ(PhotoImaging::displayImage(scene.photo, -90, true, true, scene.corners).size(), QSize(1200, 1600));
    EXPECT_EQ(PhotoImaging::displayImage(scene.photo, 0, false, false, scene.corners), scene.photo);
}

TEST(PhotoCheck, UnusableHandlesLeaveThePhotoUncorrected)
{
    const CardScene scene = cardScene();
    const QPointF nan(std::numeric_limits<double>::quiet_NaN(), 0);
    struct Case {
        const char* what;
        PhotoImaging::Corners corners;
    };
    const Case cases[] = {
        {"one point", {QPointF(500, 500), QPointF(500, 500), QPointF(500, 500), QPointF(500, 500)}},
        {"three in a line", {QPointF(0, 0), QPointF(100, 100), QPointF(200, 200), QPointF(300, 0)}},
        {"three in a line, another three",
         {QPointF(100, 100), QPointF(100, 900), QPointF(1400, 900), QPointF(100, 500)}},
        {"two on one point", {QPointF(100, 100), QPointF(100, 100), QPointF(1400, 900), QPointF(1400, 100)}},
        {"all in a line", {QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0)}},
        {"not a number", {nan, QPointF(100, 900), QPointF(1400, 900), QPointF(1400, 100)}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(PhotoImaging::straightened(scene.photo, QSize(1600, 967), c.corners).has_value()) << c.what;
        EXPECT_EQ(PhotoImaging::displayImage(scene.photo, 0, true, false, c.corners), scene.photo) << c.what;
        const QImage turned = PhotoImaging::displayImage(scene.photo, -90, true, false, c.corners);
        EXPECT_EQ(turned, PhotoImaging::rotated(scene.photo, -90)) << c.what;
    }
}

TEST(PhotoCheck, HandlesPastThePhotosEdgeGiveGreyFill)
{
    // black left half, white right half: the stretch leaves every level as it is
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter(&photo).fillRect(0, 0, 200, 300, Qt::black);
    const PhotoImaging::Corners corners = {QPointF(-200, -150), QPointF(-200, 449), QPointF(599, 449),
                                           QPointF(599, -150)};
    const QSize size = PhotoImaging::correctedSize(photo.size(), 0);
    ASSERT_EQ(size, QSize(400, 242));
    const auto card = PhotoImaging::straightened(photo, size, corners);
    ASSERT_TRUE(card.has_value());
    // the photo covers the middle half of the output; the rest is grey
    for (const QPoint p : {QPoint(5, 5), QPoint(394, 5), QPoint(5, 236), QPoint(394, 236), QPoint(200, 10)})
        EXPECT_EQ(card->pixel(p) & 0xFFFFFF, qRgb(128, 128, 128) & 0xFFFFFF) << p.x() << "," << p.y();
    EXPECT_EQ(grey(card->pixel(150, 121)), 0);
    EXPECT_EQ(grey(card->pixel(250, 121)), 255);
}
