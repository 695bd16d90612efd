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
