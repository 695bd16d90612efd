#pragma once

#include "AppPaths.h"
#include "EvNote.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// Every test gets its own documents directory (photos and "cache.db").
class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setDocumentsDir(dir.path());
        EvNote::setPhotoDownloader({});
        EvNote::setCompanyReadingLookup({});
    }
    void TearDown() override { AppPaths::setDocumentsDir(QString()); }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }

    QTemporaryDir dir;
};

inline QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A card with every labelled field set to a distinct value.
inline EvNote fullCard()
{
    EvNote card;
    int n = 0;
    for (const EvNote::Label& l : EvNote::labels())
        card.setStringField(l.id, QStringLiteral("v%1 ").arg(++n) + QLatin1String(l.field));
    return card;
}

// Every field, absent and empty kept apart, and the cached images pixel for pixel.
inline void expectSameCard(const EvNote& a, const EvNote& b)
{
    EXPECT_EQ(a.noteId(), b.noteId());
    for (int i = 0; i < EvNote::StringFieldCount; ++i) {
        const auto id = EvNote::StringField(i);
        EXPECT_EQ(a.stringField(id), b.stringField(id)) << EvNote::fieldName(id);
        EXPECT_EQ(a.stringField(id).isNull(), b.stringField(id).isNull()) << EvNote::fieldName(id);
    }
    EXPECT_EQ(a.photoFileNames(), b.photoFileNames());
    EXPECT_EQ(a.tags(), b.tags());
    EXPECT_EQ(a.createdDate(), b.createdDate());
    EXPECT_EQ(a.updatedDate(), b.updatedDate());
    EXPECT_EQ(a.cachedDate(), b.cachedDate());
    EXPECT_EQ(a.isValid(), b.isValid());
    EXPECT_EQ(a.deleted(), b.deleted());
    ASSERT_EQ(a.cachedImages().has_value(), b.cachedImages().has_value());
    if (a.cachedImages()) {
        ASSERT_EQ(a.cachedImages()->keys(), b.cachedImages()->keys());
        for (int index : a.cachedImages()->keys()) {
            const auto& x = a.cachedImages()->value(index);
            const auto& y = b.cachedImages()->value(index);
            ASSERT_EQ(x.keys(), y.keys());
            for (int size : x.keys())
                EXPECT_EQ(x.value(size).convertToFormat(QImage::Format_RGB32),
                          y.value(size).convertToFormat(QImage::Format_RGB32));
        }
    }
}
