#include "SyncFixture.h"

#include <QFile>
#include <QSignalSpy>

#include <thread>

#include "DaoEvNote.h"

namespace {

QStringList guidsOf(const QList<EvNotePtr>& cards)
{
    QStringList out;
    for (const auto& c : cards)
        out.append(c->guid());
    out.sort();
    return out;
}

}  // namespace

class SyncTest : public SyncFixture {
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        notebook = server->addNotebook(kUser, "Cards");
        chooseNotebook("Cards");
    }
    std::vector<std::string> addNotes(int count, const std::string& book, const std::string& prefix = "n")
    {
        std::vector<std::string> guids;
        for (int i = 0; i < count; ++i)
            guids.push_back(addCardNote(book, prefix + std::to_string(i)));
        return guids;
    }
    QStringList serviceGuids(const std::vector<std::string>& guids)
    {
        QStringList out;
        for (const auto& g : guids)
            out.append(QString::fromStdString(g));
        out.sort();
        return out;
    }
    bool lastSyncStored() { return common->settings()->contains(Common::kLastSync); }
    int deletions() const { return calls("deleteNote"); }

    std::string notebook;
};

TEST_F(SyncTest, NewNotesArriveAndServiceDeletionsLeave)
{
    std::vector<std::string> guids = addNotes(29, notebook);
    common->threadLoop();
    ASSERT_EQ(common->localNotes().size(), 29);
    EXPECT_TRUE(lastSyncStored());
    EXPECT_TRUE(common->lastSyncTime());
    EXPECT_TRUE(common->firstSyncDone());
    EXPECT_FALSE(common->syncOn());

    // on the service: 2 new notes, 1 deleted (30 listed before the deletion)
    const std::string gone = guids.front();
    const QString gonePhoto = AppPaths::documentPath(QString::fromStdString(gone) + "_0.png");
    ASSERT_TRUE(QFile::exists(gonePhoto));
    guids.push_back(addCardNote(notebook, "new1"));
    guids.push_back(addCardNote(notebook, "new2"));
    session->deleteNote(gone);
    guids.erase(guids.begin());
    server->clearJournal();
    QSignalSpy updates(&Notifications::instance(), &Notifications::notesDidUpdate);

    common->threadLoop();
    EXPECT_EQ(guidsOf(common->localNotes()), serviceGuids(guids));
    EXPECT_EQ(DaoEvNote::notes().size(), 30);
    EXPECT_FALSE(QFile::exists(gonePhoto));
    for (const char* name : {"new1", "new2"}) {
        const auto found = common->notesWithWord(QString::fromLatin1(name));
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(QFile::exists(found[0]->photoPath(0)));
    }
    EXPECT_EQ(deletions(), 0);
    EXPECT_FALSE(updates.isEmpty());
    EXPECT_EQ(updates.last().at(0).value<EvNotePtr>(), nullptr);
}

TEST_F(SyncTest, IncompleteListingRemovesNothing)
{
    struct Case {
        const char* what;
        int notes;
        bool renamed;
        int cap;  // notes the service answers per listing (0: as many as asked)
        int wantListed;
    };
    const Case cases[] = {
        {"notebook renamed on the service", 3, true, 0, 3},
        {"150 notes", 150, false, 0, 100},
        {"service answers fewer than asked", 10, false, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // a local card whose note the service does not list
        auto stranger = std::make_shared<EvNote>();
        stranger->setGuid("0badc0de-0000-4000-8000-000000000001");
        stranger->setCompany("Stranger");
        ASSERT_TRUE(stranger->saveToLocal());
        common->setLocalNotes({stranger});
        const std::string book = server->addNotebook(kUser, std::string("Book ") + c.what);
        addNotes(c.notes, book, c.what);
        chooseNotebook(c.renamed ? "Gone" : QString::fromStdString(std::string("Book ") + c.what));
        server->setFindNotesCap(c.cap);
        server->clearJournal();

        common->threadLoop();
        server->setFindNotesCap(0);
        EXPECT_EQ(common->localNotes().size(), c.wantListed + 1);
        EXPECT_EQ(common->notesWithWord("Stranger").size(), 1);
        EXPECT_EQ(deletions(), 0);
        EXPECT_TRUE(DaoEvNote::isExistNote(stranger->guid()));
        EXPECT_TRUE(lastSyncStored());
        // a renamed notebook: the listing covers the whole account
        std::vector<std::string> filters;
        for (const auto& e : server->journal()) {
            if (e.method == "findNotes") filters.push_back(e.argument);
        }
        EXPECT_EQ(filters, std::vector<std::string>{c.renamed ? std::string() : book});
        DaoEvNote::deleteCache();
        // the next case starts from notes of its own notebook only
        for (const auto& n : server->notes(kUser)) {
            if (n.active) session->deleteNote(n.guid);
        }
    }
}

TEST_F(SyncTest, ExpiredTokenDuringListingEndsRunAndNextRunSignsIn)
{
    addNotes(2, notebook);
    ASSERT_TRUE(session->listNotebooks());
    const int signIns = calls("authenticate");
    server->injectFault("listNotebooks", {notestore::FaultKind::ExpireToken, 0, 0, 0, 1});
    common->threadLoop();
    EXPECT_FALSE(session->hasAuthToken());
    EXPECT_FALSE(lastSyncStored());
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_TRUE(common->firstSyncDone());

    common->threadLoop();
    EXPECT_EQ(calls("authenticate"), signIns + 1);
    EXPECT_EQ(common->localNotes().size(), 2);
    EXPECT_TRUE(lastSyncStored());
}

TEST_F(SyncTest, FailedBuildLeavesThatCardUntouched)
{
    const auto guids = addNotes(3, notebook);
    common->threadLoop();
    ASSERT_EQ(common->localNotes().size(), 3);
    // every note gains a tag on the service
    for (const auto& g : guids) {
        edam::Note change;
        change.__set_guid(g);
        change.__set_title(session->getNote2(g)->title);
        change.__set_tagNames({"Scanned"});
        session->updateNote(change);
    }
    const QList<EvNotePtr> before = common->localNotes();
    server->injectFault("getNoteTagNames", {notestore::FaultKind::SystemError, 4, 0, 1, 1});
    common->threadLoop();
    // the newer notes replace their cards; the card whose build failed stays as it was
    int kept = 0;
    for (const auto& card : common->localNotes())
        kept += before.contains(card) ? 1 : 0;
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(common->localNotes().size(), 3);
    EXPECT_EQ(deletions(), 0);
}

TEST_F(SyncTest, CardRemovedBySyncThenSavedDeletesNothingOnTheService)
{
    const auto guids = addNotes(2, notebook);
    common->threadLoop();
    ASSERT_EQ(common->localNotes().size(), 2);
    EvNotePtr held = common->localNotes().first();  // open in the editor
    // the user moves its note to another notebook on the service
    const std::string other = server->addNotebook(kUser, "Archive");
    edam::Note moved = *session->getNote2(held->guid().toStdString());
    edam::Note change;
    change.__set_guid(moved.guid);
    change.__set_title(moved.title);
    change.__set_notebookGuid(other);
    session->updateNote(change);
    server->clearJournal();

    common->threadLoop();
    EXPECT_EQ(common->localNotes().size(), 1);
    EXPECT_FALSE(held->deleted());
    held->setMemo("edited after the sync");
    held->sendToEvernote();
    EXPECT_EQ(deletions(), 0);
    EXPECT_EQ(server->notes(kUser).size(), 2u);

    // the user's own deletion reaches the service, once
    EvNotePtr doomed = common->localNotes().first();
    common->deleteNote(doomed);
    EXPECT_EQ(deletions(), 1);
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_FALSE(DaoEvNote::isExistNote(doomed->guid()));
}

TEST_F(SyncTest, NobodySignedInEndsAtOnce)
{
    credentials->setUserName(QString());
    common->threadLoop();
    EXPECT_TRUE(common->firstSyncDone());
    EXPECT_FALSE(common->syncOn());
    EXPECT_TRUE(server->journal().empty());
}

TEST_F(SyncTest, TwoSyncsStartedAtOnceRunOneAfterTheOther)
{
    addNotes(2, notebook);
    server->injectFault("listNotebooks", {notestore::FaultKind::Slow, 0, 300, 0, -1});
    std::thread a([&] { common->syncEvernote(); });
    std::thread b([&] { common->syncEvernote(); });
    a.join();
    b.join();
    common->waitForSync();
    std::vector<std::string> order;
    for (const auto& e : server->journal()) {
        if (e.method == "listNotebooks" || e.method == "findNotes") order.push_back(e.method);
    }
    const std::vector<std::string> want = {"listNotebooks", "findNotes", "listNotebooks", "findNotes"};
    EXPECT_EQ(order, want);
    EXPECT_EQ(common->localNotes().size(), 2);
}

TEST_F(SyncTest, SyncAndBulkUploadsMergeOneAtATime)
{
    const auto guids = addNotes(12, notebook);
    common->threadLoop();
    ASSERT_EQ(common->localNotes().size(), 12);
    server->clearJournal();

    // a sync runs while two bulk threads rebuild cards from their notes and upload them
    ASSERT_TRUE(common->syncEvernote());
    std::vector<std::thread> bulk;
    for (int half = 0; half < 2; ++half) {
        bulk.emplace_back([&, half] {
            for (size_t i = size_t(half); i < guids.size(); i += 2) {
                edam::Note listed;
                listed.__set_guid(guids[i]);
                listed.__set_title("bulk");
                std::optional<EvNote> built = EvNote::initWithEDAMNote(listed);
                ASSERT_TRUE(built && !built->isIncomplete());
                auto card = std::make_shared<EvNote>(std::move(*built));
                card->setOCRedAlone(false);
                EXPECT_TRUE(common->addNote(card, true));
            }
        });
    }
    for (auto& t : bulk)
        t.join();
    common->waitForSync();

    EXPECT_EQ(guidsOf(common->localNotes()), serviceGuids(guids));
    EXPECT_EQ(DaoEvNote::notes().size(), 12);
    EXPECT_EQ(calls("updateNote"), 12);
    EXPECT_EQ(deletions(), 0);
    EXPECT_EQ(server->notes(kUser).size(), 12u);
}
