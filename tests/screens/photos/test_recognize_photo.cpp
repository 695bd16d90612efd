// A card's recognition request over a given photo rather than its first stored one.
#include "../../sync/CommonFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "Notifications.h"
#include "RecognitionDrivers.h"

namespace {

// Drivers that note the size and the top-left pixel of the photo they were given.
struct SeeingDrivers {
    int runs = 0;
    int width = 0;
    int height = 0;
    QRgb topLeft = 0;

    std::shared_ptr<RecognitionDrivers> make(const QString& home)
    {
        auto d = std::make_shared<RecognitionDrivers>();
        d->homePath = home;
        d->bundlePath = home;
        d->applyNcaf_en = [this](const std::string& h, const std::string&, uint8_t*, uint8_t* rows, int w, int ht) {
            ++runs;
            width = w;
            height = ht;
            // rows run bottom-up in blue, green, red, each padded to 4 bytes
            const uint8_t* top = rows + size_t(ht - 1) * ((size_t(w) * 3 + 3) & ~size_t(3));
            topLeft = qRgb(top[2], top[1], top[0]);
            QFile f(QString::fromStdString(h) + "/tmp/result.txt");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("COMPANY:Seen Inc\n");
            return 0;
        };
        d->applyNcaf = d->applyNcaf_en;
        return d;
    }
};

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

class RecognizePhotoTest : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        Common::setInstance(common.get());
        setDefault(Common::kOcrLang, "eng");
        EvNote::setRecognitionDrivers(drivers.make(dir.path()));
    }
    void TearDown() override
    {
        EvNote::setRecognitionDrivers(nullptr);
        Common::setInstance(nullptr);
        CommonFixture::TearDown();
    }
    SeeingDrivers drivers;
};

TEST_F(RecognizePhotoTest, TheGivenPhotoIsReadNotTheFirstStoredOne)
{
    auto card = std::make_shared<EvNote>();
    ASSERT_TRUE(card->addImage(solid(40, 30, Qt::white)));
    ASSERT_TRUE(card->addImage(solid(40, 30, Qt::white)));
    QImage shown = solid(30, 40, Qt::white);
    shown.setPixel(0, 0, qRgb(255, 0, 0));

    QSignalSpy done(&Notifications::instance(), &Notifications::noteDidFinishOCR);
    ASSERT_TRUE(card->applyOCRToImage(shown, true));
    EXPECT_EQ(drivers.runs, 1);
    EXPECT_EQ(drivers.width, 30);
    EXPECT_EQ(drivers.height, 40);
    EXPECT_EQ(drivers.topLeft, qRgb(255, 0, 0));
    EXPECT_EQ(card->company(), "Seen Inc");
    EXPECT_EQ(card->tags(), QStringList{"Scanned"});
    EXPECT_EQ(done.size(), 1);
    // the stored photos are untouched
    EXPECT_EQ(card->getImageCount(), 2);
    EXPECT_EQ(card->imageAtIndex(0).size(), QSize(40, 30));

    // a recognised card refuses a second request unless asked again; into the memo it adds
    EXPECT_FALSE(card->applyOCRToImage(shown, true));
    EXPECT_EQ(drivers.runs, 1);
    ASSERT_TRUE(card->applyOCRToImage(solid(50, 20, Qt::white), true, true, true));
    EXPECT_EQ(drivers.runs, 2);
    EXPECT_EQ(drivers.width, 50);
    EXPECT_TRUE(card->memo().contains("Seen Inc"));
    EXPECT_EQ(card->tags(), QStringList{"Scanned"});
    EXPECT_EQ(done.size(), 2);
}

TEST_F(RecognizePhotoTest, TheFirstStoredPhotoStaysTheDefault)
{
    auto card = std::make_shared<EvNote>();
    ASSERT_TRUE(card->addImage(solid(44, 33, Qt::white)));
    ASSERT_TRUE(card->addImage(solid(20, 10, Qt::white)));
    ASSERT_TRUE(card->applyOCRAlone(false));
    EXPECT_EQ(drivers.width, 44);
    EXPECT_EQ(card->tags(), QStringList{"Bulk Scanned"});
}
