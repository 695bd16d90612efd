// The demo account as scripts/run starts it, signed in to as a new user would.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "DemoNotes.h"
#include "DemoServerProcess.h"
#include "SyncFixture.h"

namespace {

class DemoServerTest : public SyncFixture {
protected:
    DemoServerProcess demo;
};

}  // namespace

TEST_F(DemoServerTest, APrintedAccountSignsInAndSyncsTheDemoCards)
{
    std::string error;
    ASSERT_TRUE(demo.start(&error)) << error;
    const QString url = demo.value("url");
    const QString user = demo.value("user");
    const QString password = demo.value("password");
    EXPECT_TRUE(url.startsWith(QStringLiteral("http://127.0.0.1:"))) << url.toStdString();
    EXPECT_GE(password.size(), 12);

    // A wrong password is refused; the printed one is taken.
    credentials->setUserName(user);
    secrets->writeSecret(user, password + QStringLiteral("x"));
    session = newSession(configFor(url.toStdString()));
    common->setSession(session);
    EXPECT_FALSE(session->connectCheck());
    secrets->writeSecret(user, password);
    ASSERT_TRUE(session->connectCheck());
    const auto notebooks = session->listNotebooks();
    ASSERT_TRUE(notebooks.has_value());
    ASSERT_EQ(notebooks->size(), 1u);

    // The cards the demo is made of, rendered again from the same seeds.
    QTemporaryDir photos;
    std::vector<DemoNotes::Entry> expected;
    ASSERT_TRUE(DemoNotes::make(photos.path(), &expected, &error)) << error;
    AppPaths::setDocumentsDir(dir.path());

    chooseNotebook(QString::fromStdString(notebooks->front().name));
    common->threadLoop();
    QList<EvNotePtr> cards = common->localNotes();
    ASSERT_EQ(cards.size(), qsizetype(expected.size()));
    EXPECT_EQ(common->OCRedNotes().size(), 4);
    EXPECT_EQ(common->countNeedOCR(), 3);
    EXPECT_EQ(common->favoritedNotes().size(), 1);

    // One card a day, the newest first, as the demo made them.
    std::sort(cards.begin(), cards.end(),
              [](const EvNotePtr& a, const EvNotePtr& b) { return a->createdDate() > b->createdDate(); });
    int recognised = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const DemoNotes::Entry& want = expected[i];
        const EvNote& got = *cards[qsizetype(i)];
        SCOPED_TRACE(want.note.title);
        EXPECT_EQ(got.title().toStdString(), want.note.title);
        EXPECT_EQ(got.tags().value_or(QStringList()), want.card.tags().value_or(QStringList()));
        for (const EvNote::Label& l : EvNote::labels())
            EXPECT_EQ(got.stringField(l.id), want.card.stringField(l.id)) << l.label;
        if (want.card.isOCRed()) {
            ++recognised;
            EXPECT_FALSE(got.company().isEmpty());
            EXPECT_FALSE(got.tel().isEmpty());
            EXPECT_FALSE(got.email().isEmpty());
        } else {
            EXPECT_TRUE(got.company().isEmpty());
        }
        // The card's photo came down with it and shows the rendered card.
        ASSERT_EQ(got.getImageCount(), 1);
        const QImage photo(got.photoPath(0));
        ASSERT_FALSE(photo.isNull());
        EXPECT_EQ(photo.size(), want.card.cachedImageAtIndex(0, 0).size());
    }
    EXPECT_EQ(recognised, 4);

    EXPECT_TRUE(demo.stop());
    // The service stopped with it.
    bool reached = true;
    try {
        reached = session->connectCheck();
    } catch (...) {
        reached = false;
    }
    EXPECT_FALSE(reached);
    EXPECT_FALSE(demo.errorOutput().contains(password));
}
