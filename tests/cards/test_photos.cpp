#include "Md5.h"
#include "NoteContent.h"
#include "cards_fixture.h"

#include <QFile>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>

namespace {
QImage solid(int w, int h, QColor color = QColor(200, 60, 20))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QByteArray formatOf(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

using PhotoTest = DocumentsTest;
}  // namespace

TEST(Digest, Rfc1321Vectors)
{
    EXPECT_EQ(Md5::md5(QByteArray()).toHex(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::md5(QByteArray("abc")).toHex(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::hex(QByteArray("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Md5::md5(qs("abc")).size(), 16);
    EXPECT_EQ(Md5::md5(qs("名刺")), Md5::md5(qs("名刺").toUtf8()));
}

TEST(Thumbnail, SizesFollowTheLongerSide)
{
    struct Case {
        int w, h, length, tw, th;
    };
    const Case cases[] = {{1600, 1200, 100, 100, 75}, {1200, 1600, 100, 75, 100}, {50, 40, 100, 50, 40},
                          {100, 100, 100, 100, 100},  {101, 101, 100, 100, 100},  {1000, 3, 100, 100, 1}};
    for (const Case& c : cases) {
        const QImage t = EvNote::thumbnailOfImage(solid(c.w, c.h), c.length);
        EXPECT_EQ(t.width(), c.tw) << c.w << "x" << c.h;
        EXPECT_EQ(t.height(), c.th) << c.w << "x" << c.h;
    }
}

TEST_F(PhotoTest, NewCardsNeverSharePhotoFilesAndExtensionsMatchBytes)
{
    EvNote first, second;
    ASSERT_TRUE(first.addImage(solid(64, 48, Qt::red)));
    ASSERT_TRUE(second.addImage(solid(64, 48, Qt::blue)));
    const QString a = first.photoFileNames()->at(0);
    const QString b = second.photoFileNames()->at(0);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith(".jpg"));
    EXPECT_EQ(formatOf(path(a)), "jpeg");
    // The first card's photo is still its own.
    EvNote reread;
    reread.setPhotoFileNames(QStringList{a});
    const QImage back = reread.imageAtIndex(0);
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(qRed(back.pixel(10, 10)), 200);
    EXPECT_LT(qBlue(back.pixel(10, 10)), 50);

    // An uploaded card names its photos after its GUID.
    EvNote uploaded;
    uploaded.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    ASSERT_TRUE(uploaded.addImage(solid(8, 8)));
    EXPECT_EQ(uploaded.photoFileNames()->at(0), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0_0.jpg");
}

TEST_F(PhotoTest, AddAfterDeleteDoesNotOverwriteALaterPhoto)
{
    EvNote card;
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    ASSERT_TRUE(card.addImage(solid(8, 8, Qt::red)));
    ASSERT_TRUE(card.addImage(solid(8, 8, Qt::green)));
    card.delImageAtIndex(0);
    ASSERT_EQ(card.getImageCount(), 1);
    ASSERT_TRUE(card.addImage(solid(8, 8, Qt::blue)));
    ASSERT_EQ(card.getImageCount(), 2);
    EXPECT_NE(card.photoFileNames()->at(0), card.photoFileNames()->at(1));
    card.setCachedImages(std::nullopt);
    EXPECT_GT(qGreen(card.imageAtIndex(0).pixel(4, 4)), 200);
    EXPECT_GT(qBlue(card.imageAtIndex(1).pixel(4, 4)), 200);
}

TEST_F(PhotoTest, HostileGuidNeverLeavesTheDocumentsDirectory)
{
    EvNote card;
    card.setGuid("../../escape");
    ASSERT_TRUE(card.addImage(solid(8, 8)));
    const QString name = card.photoFileNames()->at(0);
    EXPECT_FALSE(name.contains('/'));
    EXPECT_FALSE(name.contains("escape"));
    EXPECT_TRUE(QFile::exists(path(name)));
    // Names from an archive or a download that are not plain file names are never opened.
    card.setPhotoFileNames(QStringList{"../cache.db", "sub/x.jpg", "..", name});
    card.setCachedImages(std::nullopt);
    EXPECT_TRUE(card.photoPath(0).isEmpty());
    EXPECT_TRUE(card.photoPath(1).isEmpty());
    EXPECT_TRUE(card.photoPath(2).isEmpty());
    EXPECT_TRUE(card.imageAtIndex(0).isNull());
    EXPECT_FALSE(card.imageAtIndex(3).isNull());
}

TEST_F(PhotoTest, UpdateImageWritesTheFormatOfTheExtension)
{
    struct Case {
        const char* name;
        const char* format;
        bool written;
    };
    const Case cases[] = {{"p.png", "png", true},
                          {"p.JPEG", "jpeg", true},
                          {"p.jpg", "jpeg", true},
                          {"p.gif", "", false},
                          {"p", "", false}};
    for (const Case& c : cases) {
        EvNote card;
        card.setPhotoFileNames(QStringList{c.name});
        card.setCachedImage(solid(5, 5), 0, 0);
        card.setCachedImage(solid(2, 2), 0, 2);
        EXPECT_EQ(card.updateImage(solid(30, 20), 0), c.written) << c.name;
        EXPECT_EQ(QFile::exists(path(c.name)), c.written) << c.name;
        if (c.written) {
            EXPECT_EQ(formatOf(path(c.name)), QByteArray(c.format)) << c.name;
        }
        EXPECT_EQ(card.cachedImageAtIndex(0, 0).isNull(), c.written) << c.name;
    }
    EvNote empty;
    empty.setPhotoFileNames(QStringList{"q.png"});
    EXPECT_FALSE(empty.updateImage(QImage(), 0));
    EXPECT_FALSE(QFile::exists(path("q.png")));
}

TEST_F(PhotoTest, CacheAnswersWithoutReadingTheFileAgain)
{
    EvNote card;
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    ASSERT_TRUE(card.addImage(solid(1600, 1200)));
    card.setCachedImages(std::nullopt);
    const QImage thumb = card.imageAtIndex(0, 100);
    EXPECT_EQ(thumb.size(), QSize(100, 75));
    // A full photo read only for a thumbnail is not cached at size 0.
    EXPECT_TRUE(card.cachedImageAtIndex(0, 0).isNull());
    ASSERT_TRUE(QFile::remove(card.photoPath(0)));
    EXPECT_EQ(card.imageAtIndex(0, 100).size(), QSize(100, 75));
    EXPECT_TRUE(card.imageAtIndex(0).isNull());

    // A cached full photo serves new thumbnail sizes without the file.
    EvNote cached;
    cached.setPhotoFileNames(QStringList{"gone.jpg"});
    cached.setCachedImage(solid(50, 40), 0, 0);
    EXPECT_EQ(cached.imageAtIndex(0, 100).size(), QSize(50, 40));
    EXPECT_EQ(cached.imageAtIndex(0, 25).size(), QSize(25, 20));
}

TEST_F(PhotoTest, MissingFileTriggersOneDownloadAndBeyondTheListNone)
{
    int downloads = 0;
    EvNote::setPhotoDownloader([&downloads](EvNote&) { ++downloads; });
    EvNote card;
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    card.setPhotoFileNames(QStringList{"a_0.jpg", "a_1.jpg"});
    EXPECT_TRUE(card.imageAtIndex(2).isNull());
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(card.imageAtIndex(1).isNull());
    EXPECT_EQ(downloads, 1);

    const QImage photo = solid(20, 10);
    EvNote::setPhotoDownloader([&](EvNote& c) {
        ++downloads;
        photo.save(path(c.photoFileNames()->at(0)), "JPEG");
    });
    EXPECT_EQ(card.imageAtIndex(0).size(), QSize(20, 10));
    EXPECT_EQ(downloads, 2);
}

TEST_F(PhotoTest, DeleteKeepsCacheInStepAndDeleteCachedKeepsTheName)
{
    EvNote card;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        ASSERT_TRUE(card.addImage(solid(4, 4, c)));
    const QStringList names = *card.photoFileNames();
    card.delImageAtIndex(0);
    EXPECT_FALSE(QFile::exists(path(names[0])));
    EXPECT_EQ(*card.photoFileNames(), (QStringList{names[1], names[2]}));
    EXPECT_GT(qGreen(card.imageAtIndex(0).pixel(1, 1)), 200);
    EXPECT_GT(qBlue(card.imageAtIndex(1).pixel(1, 1)), 200);

    card.delCachedImageAtIndex(1);
    EXPECT_EQ(card.getImageCount(), 2);
    EXPECT_FALSE(QFile::exists(path(names[2])));
    EXPECT_TRUE(card.cachedImageAtIndex(1, 0).isNull());
    EXPECT_TRUE(card.hasImage());
}

TEST_F(PhotoTest, HasImageAndTagTests)
{
    EvNote card;
    EXPECT_FALSE(card.hasImage());
    EXPECT_EQ(card.getImageCount(), 0);
    card.setCachedImage(solid(3, 3), 0, 0);
    EXPECT_TRUE(card.hasImage());
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_FALSE(card.hasImage());
    card.setPhotoFileNames(QStringList{"x.jpg"});
    EXPECT_TRUE(card.hasImage());

    EXPECT_FALSE(card.isOCRed());
    card.updateTags(QStringList{"Scanned", "favorites"});
    EXPECT_TRUE(card.isOCRed());
    EXPECT_FALSE(card.isSeqORCed());
    EXPECT_FALSE(card.isFavorited());
    card.updateTags(QStringList{"Bulk Scanned", "Favorites"});
    EXPECT_TRUE(card.isSeqORCed());
    EXPECT_TRUE(card.isFavorited());
    EXPECT_TRUE(card.hasTag("Favorites"));
    EXPECT_FALSE(card.hasTag("Favorites "));
}

TEST(WordSearch, LabelledFieldsOnlyCaseSensitive)
{
    EvNote card;
    card.setMemo(qs("会議メモ"));
    card.setComkana(qs("カブシキ"));
    card.setTitle("findme");
    card.setRemnants("hidden");
    card.setCompany("ABC");
    EXPECT_TRUE(card.hasWordInContents(qs("メモ")));
    EXPECT_TRUE(card.hasWordInContents(qs("シキ")));
    EXPECT_FALSE(card.hasWordInContents("findme"));
    EXPECT_FALSE(card.hasWordInContents("hidden"));
    EXPECT_FALSE(card.hasWordInContents("abc"));
    EXPECT_TRUE(card.hasWordInContents("BC"));
}

TEST(Comparators, StrictWeakOrderWithAbsentEmptyAndMixedCase)
{
    const QString values[] = {QString(), QStringLiteral(""), "apple", "Apple",   "APPLE", "banana",
                              qs("あ"),  qs("ア"),           "b",     QString(), "Zed"};
    QList<EvNote> cards;
    for (const QString& v : values) {
        EvNote c;
        c.setCompany(v);
        c.setComkana(v);
        c.setName0(v);
        c.setKana0(v);
        cards.append(c);
    }
    using Cmp = int (EvNote::*)(const EvNote&) const;
    const std::pair<Cmp, Cmp> pairs[] = {{&EvNote::compareCompanyAsc, &EvNote::compareCompanyDesc},
                                         {&EvNote::compareCompanyKanaAsc, &EvNote::compareCompanyKanaDesc},
                                         {&EvNote::compareLastNameAsc, &EvNote::compareLastNameDesc},
                                         {&EvNote::compareLastNameKanaAsc, &EvNote::compareLastNameKanaDesc}};
    for (const auto& [asc, desc] : pairs) {
        for (const EvNote& a : cards) {
            EXPECT_EQ((a.*asc)(a), 0);
            for (const EvNote& b : cards) {
                EXPECT_EQ((a.*asc)(b), -(b.*asc)(a));
                EXPECT_EQ((a.*desc)(b), (b.*asc)(a));
                for (const EvNote& c : cards) {
                    if ((a.*asc)(b) <= 0 && (b.*asc)(c) <= 0) {
                        EXPECT_LE((a.*asc)(c), 0);
                    }
                }
            }
        }
        QList<EvNote> sorted = cards;
        std::sort(sorted.begin(), sorted.end(), [asc](const EvNote& x, const EvNote& y) { return (x.*asc)(y) < 0; });
        EXPECT_TRUE(sorted[0].company().isNull() && sorted[1].company().isNull());
        EXPECT_TRUE(sorted[2].company().isEmpty() && !sorted[2].company().isNull());
    }
    EvNote apple, APPLE;
    apple.setCompany("apple");
    APPLE.setCompany("APPLE");
    EXPECT_EQ(apple.compareCompanyAsc(APPLE), 0);

    EvNote early, late, none;
    early.setCreatedDate(QDateTime::fromSecsSinceEpoch(100));
    late.setCreatedDate(QDateTime::fromSecsSinceEpoch(200));
    EXPECT_EQ(early.compareCreatedDateAsc(late), -1);
    EXPECT_EQ(early.compareCreatedDateDesc(late), 1);
    EXPECT_EQ(none.compareCreatedDateAsc(early), -1);
    EXPECT_EQ(none.compareCreatedDateAsc(EvNote()), 0);
}

TEST_F(PhotoTest, NoteContentDocumentAndResources)
{
    EvNote card;
    card.setName(qs("山田 & 太郎"));
    card.setMemo(qs("line1\nline2\x01"));
    ASSERT_TRUE(card.addImage(solid(16, 12)));
    ASSERT_TRUE(solid(6, 6).save(path("x_1.png"), "PNG"));
    ASSERT_TRUE(solid(6, 6).save(path("x_2.gif"), "PNG"));  // unknown to the writer: typed by its bytes
    QFile junk(path("x_3.dat"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    QStringList names = *card.photoFileNames();
    names << "x_1.png"
          << "missing_9.jpg"
          << "x_2.gif"
          << "x_3.dat";
    card.setPhotoFileNames(names);

    const NoteContent note = NoteContent::build(card);
    ASSERT_EQ(note.resources.size(), 3);
    EXPECT_EQ(note.resources[0].mime, "image/jpeg");
    EXPECT_EQ(note.resources[1].mime, "image/png");
    EXPECT_EQ(note.resources[2].mime, "image/gif");
    EXPECT_EQ(note.resources[1].fileName, "x_1.png");
    for (const NoteResource& r : note.resources) {
        EXPECT_EQ(r.bodyHash, Md5::md5(r.body));
        EXPECT_EQ(r.bodyHash.size(), 16);
    }
    const QString media =
        QStringLiteral("<en-media type=\"image/jpeg\" hash=\"%1\"/>").arg(QString(note.resources[0].bodyHash.toHex()));
    EXPECT_TRUE(note.content.startsWith(NoteContent::prefix()));
    EXPECT_TRUE(note.content.endsWith(
        media +
        QStringLiteral("<en-media type=\"image/png\" hash=\"%1\"/>").arg(QString(note.resources[1].bodyHash.toHex())) +
        QStringLiteral("<en-media type=\"image/gif\" hash=\"%1\"/>").arg(QString(note.resources[2].bodyHash.toHex())) +
        "</en-note>"));
    EXPECT_TRUE(note.content.contains(qs("NAME:山田 &amp; 太郎\n")));
    EXPECT_TRUE(note.content.contains(qs("MEMO:line1&#10;line2\n")));

    QXmlStreamReader xml(note.content);
    int mediaCount = 0;
    QString root;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (root.isEmpty()) root = xml.name().toString();
            if (xml.name() == QLatin1String("en-media")) ++mediaCount;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, "en-note");
    EXPECT_EQ(mediaCount, 3);

    EXPECT_EQ(NoteContent::mimeTypeForFileName("a.JPG"), "image/jpeg");
    EXPECT_EQ(NoteContent::mimeTypeForFileName("a.jpeg"), "image/jpeg");
    EXPECT_EQ(NoteContent::mimeTypeForFileName("a.tiff"), "");
}
