#include "CommonFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <thread>

#include "Notifications.h"
#include "RecognitionDrivers.h"

namespace {

QByteArray sjis(const char* hexBytes)
{
    return QByteArray::fromHex(hexBytes);
}

// Drivers that write a fixed result file and count how many engine runs overlap.
struct FakeDrivers {
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> jpRuns{0};
    std::atomic<int> enRuns{0};
    std::atomic<int> lastWidth{0};
    QByteArray jpResult;
    QByteArray enResult;

    void enter()
    {
        const int now = ++inside;
        int seen = maxInside.load();
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::shared_ptr<RecognitionDrivers> make(const QString& home)
    {
        auto d = std::make_shared<RecognitionDrivers>();
        d->homePath = home;
        d->bundlePath = home;
        auto run = [this](const QByteArray& result, std::atomic<int>& runs) {
            return [this, result, &runs](const std::string& h, const std::string&, uint8_t* block, uint8_t* rows, int w,
                                         int) {
                enter();
                EXPECT_EQ(rows, block + 56);
                lastWidth = w;
                ++runs;
                QFile f(QString::fromStdString(h) + "/tmp/result.txt");
                EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(result);
                f.close();
                --inside;
                return 0;
            };
        };
        d->applyNcaf = run(jpResult, jpRuns);
        d->applyNcaf_en = run(enResult, enRuns);
        d->searchKana = [this](const std::vector<uint16_t>& word, const std::string&, const std::string&) {
            enter();
            std::vector<uint16_t> out;
            // 株式会社 (8a94 8eae 89ef 8ed0) reads カブシキガイシャ
            if (word.size() == 5 && word[0] == 0x8a94 && word[3] == 0x8ed0)
                out = {0x834a, 0x8375, 0x8356, 0x834c, 0x834b, 0x8343, 0x8356, 0x8383, 0};
            --inside;
            return out;
        };
        return d;
    }
};

}  // namespace

class RecognitionTest : public CommonFixture {
protected:
    void SetUp() override
    {
        CommonFixture::SetUp();
        Common::setInstance(common.get());
        // TEL:03-1234-5678 / COMPANY:株式会社 / NAME:山田 (Shift-JIS)
        fake.jpResult =
            QByteArray("TEL:03-1234-5678\nCOMPANY:") + sjis("8a948eae89ef8ed0") + "\nNAME:" + sjis("8e52 9363") + "\n";
        fake.enResult = QByteArray("E-MAIL:a~b@example.com\nCOMPANY:Acme ") + sjis("878a") + "\n";
        EvNote::setRecognitionDrivers(fake.make(dir.path()));
    }
    void TearDown() override
    {
        EvNote::setRecognitionDrivers(nullptr);
        EvNote::setCompanyReadingLookup({});
        Common::setInstance(nullptr);
        CommonFixture::TearDown();
    }
    EvNotePtr cardWithPhoto(int w = 40, int h = 30)
    {
        auto c = std::make_shared<EvNote>();
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        EXPECT_TRUE(c->addImage(img));
        return c;
    }

    FakeDrivers fake;
};

TEST_F(RecognitionTest, DriverChosenByLanguageSettingAndResultRead)
{
    struct Case {
        QVariant lang;
        bool jp;
    };
    const Case cases[] = {{"jp", true}, {"eng", false}, {QVariant(), false}};
    for (const Case& c : cases) {
        if (c.lang.isValid())
            setDefault(Common::kOcrLang, c.lang);
        else
            common->settings()->remove(Common::kOcrLang);
        const int jp = fake.jpRuns;
        const int en = fake.enRuns;
        auto card = cardWithPhoto();
        QSignalSpy done(&Notifications::instance(), &Notifications::noteDidFinishOCR);
        ASSERT_TRUE(card->applyOCRAlone(true));
        EXPECT_EQ(fake.jpRuns - jp, c.jp ? 1 : 0);
        EXPECT_EQ(fake.enRuns - en, c.jp ? 0 : 1);
        EXPECT_EQ(card->tags(), QStringList{"Scanned"});
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).value<EvNotePtr>(), card);
        if (c.jp) {
            EXPECT_EQ(card->tel(), "03-1234-5678");
            EXPECT_EQ(card->company(), qs("株式会社"));
            EXPECT_EQ(card->comkana(), qs("カブシキガイシャ"));
        } else {
            // CP932: '~' stays itself and the circled mark decodes
            EXPECT_EQ(card->email(), "a~b@example.com");
            EXPECT_EQ(card->company(), qs("Acme ㈱"));
        }
    }
}

TEST_F(RecognitionTest, BadSequenceBecomesReplacementCharacter)
{
    EXPECT_EQ(EvNote::decodeCp932(QByteArray("ab\x81") + "\n" + sjis("8e52")), qs("ab\uFFFD\n山"));
    EXPECT_EQ(EvNote::decodeCp932(QByteArray("x\xff"
                                             "y")),
              qs("x\uFFFDy"));
    EXPECT_EQ(EvNote::decodeCp932(QByteArray("\\~")), qs("\\~"));
}

TEST_F(RecognitionTest, RecognisedCardRefusesUnlessAgain)
{
    auto card = cardWithPhoto();
    card->setTags(QStringList{"Bulk Scanned"});
    QSignalSpy done(&Notifications::instance(), &Notifications::noteDidFinishOCR);
    EXPECT_FALSE(card->applyOCRAlone(true));
    EXPECT_EQ(done.size(), 0);
    EXPECT_TRUE(card->applyOCRAlone(true, true, false));
    EXPECT_EQ(card->tags(), QStringList{"Bulk Scanned"});
    EXPECT_EQ(done.size(), 1);

    auto bulk = cardWithPhoto();
    EXPECT_TRUE(bulk->applyOCRAlone(false));
    EXPECT_EQ(bulk->tags(), QStringList{"Bulk Scanned"});
}

TEST_F(RecognitionTest, LargePhotoIsScaledDownFirst)
{
    auto card = cardWithPhoto(3200, 1000);
    ASSERT_TRUE(card->applyOCRAlone(true));
    EXPECT_EQ(fake.lastWidth.load(), 1600);
}

TEST_F(RecognitionTest, CompanyReadingPrefixThenSuffix)
{
    auto lookup = [](const QString& w) {
        if (w == qs("日本")) return qs("ニホン");
        if (w == qs("商事")) return qs("ショウジ");
        if (w == qs("全部")) return qs("ゼンブ");
        return QString();
    };
    struct Case {
        const char* name;
        const char* want;  // nullptr: absent
    };
    const Case cases[] = {
        {"全部", "ゼンブ"},        {"日本橋", "ニホン橋"}, {"X商事", "Xショウジ"},
        {" \u3000未知\t", "未知"}, {"\u3000 ", nullptr},
    };
    for (const Case& c : cases) {
        const QString got = EvNote::companyReading(qs(c.name), lookup);
        if (c.want)
            EXPECT_EQ(got, qs(c.want)) << c.name;
        else
            EXPECT_TRUE(got.isNull()) << c.name;
    }
}

TEST_F(RecognitionTest, RecognitionsAndReadingLookupsNeverOverlap)
{
    setDefault(Common::kOcrLang, "jp");
    std::vector<EvNotePtr> cards;
    for (int i = 0; i < 4; ++i)
        cards.push_back(cardWithPhoto());
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] { cards[size_t(i)]->applyOCRAlone(true); });
        threads.emplace_back([] { EvNote::kanaWithCompanyName(qs("株式会社")); });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(fake.maxInside.load(), 1);
    for (const auto& c : cards)
        EXPECT_EQ(c->tel(), "03-1234-5678");
}
