// vantrel-scan over rendered card photos and files it cannot read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <fcntl.h>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "render/card.h"

namespace {

using namespace vantrel::render;

struct ScanRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class Scan : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Runs the scanner with its own data directory (where the result file goes).
    ScanRun scan(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("VANTREL_RESOURCE_DIR", VANTREL_RESOURCE_DIR);
        p.setProcessEnvironment(env);
        p.start(QString(VANTREL_BINARY_DIR) + "/bin/vantrel-scan", args);
        EXPECT_TRUE(p.waitForFinished(240000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    QString renderCard(CardStyle style, const char *name)
    {
        FontSet fonts;
        Card card;
        Page page;
        std::string error;
        EXPECT_TRUE(makeCard(style, 5, 1600, 960, "", fonts, &card, &error)) << error;
        EXPECT_TRUE(renderPage(card.pageSpec, fonts, &page, &error)) << error;
        const QString path = dir.filePath(name);
        EXPECT_TRUE(cv::imwrite(path.toStdString(), page.image));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(Scan, GoesOnAfterAnUnreadableFileAndFailsAtTheEnd)
{
    const QString card = renderCard(CardStyle::Latin, "card.png");
    const QString broken = dir.filePath("broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    const QString missing = dir.filePath("missing.jpg");

    const ScanRun r = scan({"--lang", "en", broken, card, missing});
    // the worst outcome: a file that cannot be opened
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(r.err.contains(broken + ": damaged image: ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(missing + ": file problem: No such file or directory")) << r.err.toStdString();
    // Every file has its outcome; only the readable card has fields, and its result file lies
    // in the data directory.
    EXPECT_EQ(r.out.indexOf("# " + broken + "\n=> damaged image: "), 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("# " + card + "\nCOMPANY:"));
    EXPECT_TRUE(r.out.endsWith("# " + missing + "\n=> file problem: No such file or directory\n"));
    QFile result(dir.filePath("data/vantrel/tmp/result.txt"));
    EXPECT_TRUE(result.exists());
}

TEST_F(Scan, JapaneseCardsOneAfterAnother)
{
    const QString a = renderCard(CardStyle::Japanese, "a.png");
    const QString b = renderCard(CardStyle::JapaneseVertical, "b.png");
    const ScanRun r = scan({a, b});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const qsizetype first = r.out.indexOf("# " + a + "\n");
    const qsizetype second = r.out.indexOf("# " + b + "\n");
    EXPECT_EQ(first, 0) << r.out.toStdString();
    EXPECT_GT(second, first);
    // The driver's console lines are a trace, off by default.
    EXPECT_FALSE(r.out.contains("handle_size:")) << r.out.toStdString();
    EXPECT_EQ(r.err, "");
}

// Scanners that share a data directory share its result file: a scanner waits while another one
// holds the result file's lock, and goes on when it is free.
TEST_F(Scan, WaitsForTheResultFileOfAnotherScanner)
{
    const QString card = renderCard(CardStyle::Latin, "card.png");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("data/vantrel/tmp")));
    const QByteArray lockPath = dir.filePath("data/vantrel/tmp/result.lock").toUtf8();
    // not inherited by the scanner, or its own lock would wait on this one for ever
    const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("VANTREL_RESOURCE_DIR", VANTREL_RESOURCE_DIR);
    p.setProcessEnvironment(env);
    p.start(QString(VANTREL_BINARY_DIR) + "/bin/vantrel-scan", {"--lang", "en", card});
    EXPECT_FALSE(p.waitForFinished(3000)) << "the scanner ran while the result file was held";
    ::close(held);
    ASSERT_TRUE(p.waitForFinished(240000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).indexOf("# " + card + "\n"), 0);
}

TEST_F(Scan, UsageErrors)
{
    for (const QStringList &args : {QStringList{}, QStringList{"--lang", "fr", "x.png"}, QStringList{"--bogus"}}) {
        const ScanRun r = scan(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("usage: vantrel-scan")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

}  // namespace
