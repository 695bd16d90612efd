// Card photos rendered here, recognised through a card's request and by vantrel-scan.
#include "CommonFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <opencv2/core.hpp>

#include "NcafDrivers.h"
#include "RecognitionDrivers.h"
#include "render/card.h"
#include "render/page.h"

namespace {

using vantrel::render::CardStyle;

// The photo of an invented card, saved losslessly so both readers see the same pixels.
QString renderCardPhoto(CardStyle style, uint64_t seed, const QString& path)
{
    vantrel::render::FontSet fonts;
    vantrel::render::Card card;
    vantrel::render::Page page;
    std::string error;
    if (!vantrel::render::makeCard(style, seed, 1600, 960, "", fonts, &card, &error) ||
        !vantrel::render::renderPage(card.pageSpec, fonts, &page, &error)) {
        ADD_FAILURE() << error;
        return QString();
    }
    const cv::Mat& grey = page.image;
    const QImage image(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8);
    if (!image.save(path, "PNG")) {
        ADD_FAILURE() << "cannot save " << path.toStdString();
        return QString();
    }
    return path;
}

// The result lines vantrel-scan prints for one photo, run with its own data directory.
QString scanText(const QString& photo, const char* lang, const QString& dataHome)
{
    QProcess scan;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("VANTREL_RESOURCE_DIR", VANTREL_RESOURCE_DIR);
    scan.setProcessEnvironment(env);
    scan.start(QStringLiteral(VANTREL_BINARY_DIR "/bin/vantrel-scan"), {"--lang", lang, photo});
    if (!scan.waitForFinished(600000) || scan.exitStatus() != QProcess::NormalExit || scan.exitCode() != 0) {
        ADD_FAILURE() << "vantrel-scan failed: " << scan.readAllStandardError().toStdString();
        return QString();
    }
    // "# PHOTO", the field lines, "=> read"
    QStringList lines = QString::fromUtf8(scan.readAllStandardOutput()).split(u'\n');
    if (lines.size() < 3 || !lines.first().startsWith(QLatin1String("# ")) || lines.last() != QString() ||
        lines[lines.size() - 2] != QLatin1String("=> read")) {
        ADD_FAILURE() << "not one read card: " << lines.join(u'\n').toStdString();
        return QString();
    }
    return lines.mid(1, lines.size() - 3).join(u'\n') + u'\n';
}

}  // namespace

class ScanTest : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        Common::setInstance(common.get());
        home = dir.path() + QStringLiteral("/home");
        ASSERT_TRUE(QDir().mkpath(home));
        EvNote::setRecognitionDrivers(engineRecognitionDrivers(home, QStringLiteral(VANTREL_RESOURCE_DIR)));
    }
    void TearDown() override
    {
        EvNote::setRecognitionDrivers(nullptr);
        EvNote::setCompanyReadingLookup({});
        Common::setInstance(nullptr);
        CommonFixture::TearDown();
    }
    QString home;
};

TEST_F(ScanTest, RequestReadsTheFieldsVantrelScanReports)
{
    struct Case {
        const char* what;
        CardStyle style;
        const char* lang;
        uint64_t seed;
    };
    const Case cases[] = {
        {"Japanese card", CardStyle::Japanese, "jp", 3},
        {"Latin card", CardStyle::Latin, "en", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = renderCardPhoto(c.style, c.seed, dir.path() + "/" + c.lang + ".png");
        ASSERT_FALSE(path.isEmpty());
        const QImage photo(path);
        ASSERT_FALSE(photo.isNull());
        setDefault(Common::kOcrLang, c.lang);

        const QString resultPath = home + QStringLiteral("/tmp/result.txt");
        QFile::remove(resultPath);
        auto card = std::make_shared<EvNote>();
        ASSERT_TRUE(card->addImage(photo));
        ASSERT_TRUE(card->applyOCRAlone(true));
        EXPECT_EQ(card->tags(), QStringList{"Scanned"});
        QFile ours(resultPath);
        ASSERT_TRUE(ours.open(QIODevice::ReadOnly)) << "the request's run wrote no result file";

        const QString scanData = dir.path() + QStringLiteral("/scan-data-") + c.lang;
        EvNote scanned;
        scanned.setPropertiesWithOCRResult(scanText(path, c.lang, scanData));
        EXPECT_EQ(card->company(), scanned.company());
        EXPECT_EQ(card->name(), scanned.name());
        EXPECT_EQ(card->tel(), scanned.tel());
        EXPECT_EQ(card->email(), scanned.email());
        EXPECT_EQ(card->formattedProperties(), scanned.formattedProperties());
        // the same pixels gave the same result file
        QFile theirs(scanData + QStringLiteral("/vantrel/tmp/result.txt"));
        ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
        EXPECT_EQ(ours.readAll(), theirs.readAll());
    }
}
