// vantrel-tour writes a picture of every screen in both languages, at both sizes and at
// twice the scale; none is blank.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture is blank when nearly every pixel has one colour.
bool isBlank(const QImage& image)
{
    if (image.isNull()) return true;
    const QImage small = image.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
    const QRgb first = small.pixel(0, 0);
    int other = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            other += small.pixel(x, y) != first;
    return other < 40;
}

QStringList runTour(const QString& out, const QStringList& extra)
{
    QProcess tour;
    tour.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tour.setProcessEnvironment(env);
    tour.start(QStringLiteral(VANTREL_BINARY_DIR "/bin/vantrel-tour"), QStringList{out} + extra);
    EXPECT_TRUE(tour.waitForFinished(600000));
    EXPECT_EQ(tour.exitCode(), 0) << tour.readAllStandardOutput().toStdString();
    return QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
}

}  // namespace

TEST(TourTest, EveryPictureExistsAndIsNotBlank)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    runTour(dir.path(), {});
    const QStringList scaled =
        runTour(dir.path() + QStringLiteral("/x2"), {QStringLiteral("--scale"), QStringLiteral("2")});
    const QStringList pictures = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(pictures.isEmpty());
    ASSERT_FALSE(scaled.isEmpty());

    // Every screen in both languages and both sizes.
    QStringList names;
    for (const QString& p : pictures)
        names.append(p.section(QLatin1Char('-'), 0, -3));
    names.removeDuplicates();
    for (const QString& name : names) {
        for (const char* variant : {"ja-1000x720", "en-1000x720", "ja-640x480", "en-640x480"}) {
            const QString file = QStringLiteral("%1-%2.png").arg(name, QLatin1String(variant));
            EXPECT_TRUE(pictures.contains(file)) << file.toStdString();
        }
    }
    for (const QString& p : pictures)
        EXPECT_FALSE(isBlank(QImage(dir.path() + u'/' + p))) << p.toStdString();
    for (const QString& p : scaled) {
        const QImage image(dir.path() + QStringLiteral("/x2/") + p);
        EXPECT_FALSE(isBlank(image)) << p.toStdString();
        EXPECT_EQ(image.width(), 2000) << p.toStdString();
    }
}
