#include "cards_fixture.h"

#include <QDir>
#include <QFile>

namespace {

QImage solid(QColor color)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class EditCopyTest : public DocumentsTest {
protected:
    QStringList files() const { return QDir(dir.path()).entryList({"*.jpg", "*.png"}, QDir::Files, QDir::Name); }
    EvNote original()
    {
        EvNote card;
        card.setGuid(QStringLiteral("0123abcd-0000-4000-8000-00000000abcd"));
        card.setCompany(QStringLiteral("Acme"));
        card.setMemo(QStringLiteral("before"));
        EXPECT_TRUE(card.addImage(solid(Qt::red)));
        EXPECT_TRUE(card.addImage(solid(Qt::green)));
        return card;
    }
};

}  // namespace

TEST_F(EditCopyTest, DiscardLeavesTheOriginalAndRemovesTheCopysPhotos)
{
    EvNote card = original();
    const EvNote before = card;
    const QStringList filesBefore = files();
    auto copy = card.editCopy();
    EXPECT_TRUE(copy->isEditCopy());
    copy->setMemo(QStringLiteral("picked"));
    copy->setCompany(QStringLiteral("Changed"));
    ASSERT_TRUE(copy->addImage(solid(Qt::blue)));
    ASSERT_TRUE(copy->updateImage(solid(Qt::yellow), 0));  // a rewrite of the original's photo
    copy->delImageAtIndex(1);                              // and a removal
    EXPECT_EQ(copy->getImageCount(), 2);
    // the original's files are untouched while the edit runs
    for (const QString& name : *before.photoFileNames())
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
    copy->discardEdit(card);
    expectSameCard(card, before);
    EXPECT_EQ(files(), filesBefore);
    EXPECT_EQ(QColor(card.imageAtIndex(0).pixel(1, 1)), QColor(Qt::red));
}

TEST_F(EditCopyTest, CommitTakesTheEditAndRemovesDroppedFiles)
{
    EvNote card = original();
    const QStringList oldNames = *card.photoFileNames();
    auto copy = card.editCopy();
    copy->setMemo(QStringLiteral("picked"));
    ASSERT_TRUE(copy->addImage(solid(Qt::blue)));
    ASSERT_TRUE(copy->updateImage(solid(Qt::yellow), 0));
    copy->delImageAtIndex(1);
    card.commitEdit(*copy);
    EXPECT_FALSE(card.isEditCopy());
    EXPECT_EQ(card.memo(), "picked");
    EXPECT_EQ(card.guid(), copy->guid());
    ASSERT_EQ(card.getImageCount(), 2);
    QStringList names = *card.photoFileNames();
    names.sort();
    EXPECT_EQ(files(), names);
    for (const QString& name : oldNames)
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    for (const QString& name : *card.photoFileNames()) {
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".jpg"));
    }
    card.setCachedImages(std::nullopt);
    EXPECT_EQ(QColor(card.imageAtIndex(0).pixel(1, 1)).blue() < 100, true);  // yellow, read from its file
    EXPECT_GT(QColor(card.imageAtIndex(1).pixel(1, 1)).blue(), 150);         // blue
    // after the commit the card deletes its files as any card does
    card.delImageAtIndex(0);
    EXPECT_EQ(files().size(), 1);
}

TEST_F(EditCopyTest, APhotoAddedAndRemovedInOneEditLeavesNoFile)
{
    EvNote card = original();
    const QStringList filesBefore = files();
    auto copy = card.editCopy();
    ASSERT_TRUE(copy->addImage(solid(Qt::blue)));
    ASSERT_TRUE(copy->updateImage(solid(Qt::white), 2));  // the copy's own file is rewritten in place
    EXPECT_EQ(files().size(), filesBefore.size() + 1);
    copy->delImageAtIndex(2);
    EXPECT_EQ(files(), filesBefore);
    card.commitEdit(*copy);
    EXPECT_EQ(files(), filesBefore);
}

TEST_F(EditCopyTest, ANewCardKeepsItsGuidFromTheCommittedCopy)
{
    EvNote card;
    ASSERT_TRUE(card.addImage(solid(Qt::red)));
    auto copy = card.editCopy();
    copy->setGuid(QStringLiteral("0123abcd-0000-4000-8000-00000000abcd"));
    card.commitEdit(*copy);
    EXPECT_FALSE(card.isNew());
    EXPECT_EQ(files().size(), 1);
}
