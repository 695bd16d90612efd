#include "DaoAccount.h"
#include "DaoEvNote.h"
#include "DaoSearchHistory.h"
#include "SqliteDb.h"
#include "cards_fixture.h"

#include <QFile>

#include <atomic>
#include <thread>
#include <vector>

namespace {
using StoreTest = DocumentsTest;

const char* const kGuidA = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
const char* const kGuidB = "11111111-2222-3333-4444-555555555555";

int64_t countRows(const char* sql)
{
    SqliteDb db(AppPaths::storeFilePath());
    SqliteStatement st(db, sql);
    return st.step() ? st.columnInt(0) : -1;
}

QStringList names(const QList<EvNote>& cards)
{
    QStringList out;
    for (const EvNote& c : cards)
        out << c.name();
    return out;
}
}  // namespace

TEST_F(StoreTest, CardStoreRoundTripKeepsEveryField)
{
    EvNote card = fullCard();
    card.setGuid(kGuidA);
    card.setMemo(qs("複数行\nのメモ"));
    card.setSirAfter("");
    card.setTags(QStringList{"Scanned", "Favorites"});
    card.setCreatedDate(QDateTime::fromMSecsSinceEpoch(1500000000250));
    card.setDeleted(true);
    ASSERT_TRUE(card.saveToLocal());
    EXPECT_GT(card.noteId(), 0);

    const QList<EvNote> cards = DaoEvNote::notes();
    ASSERT_EQ(cards.size(), 1);
    expectSameCard(card, cards[0]);

    SqliteDb db(AppPaths::storeFilePath());
    SqliteStatement st(db, "SELECT guid, ocred, seqocred, favorite, createddate, updateddate, deleted, "
                           "typeof(createddate) FROM note;");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnText(0), kGuidA);
    EXPECT_EQ(st.columnInt(1), 1);
    EXPECT_EQ(st.columnInt(2), 0);
    EXPECT_EQ(st.columnInt(3), 1);
    EXPECT_EQ(st.columnDate(4), card.createdDate());
    EXPECT_TRUE(st.isNull(5));
    EXPECT_EQ(st.columnInt(6), 1);
    EXPECT_EQ(st.columnText(7), "real");
}

TEST_F(StoreTest, SavingAnUploadedCardTwiceLeavesOneRow)
{
    EvNote card;
    card.setGuid(kGuidA);
    card.setName("first");
    ASSERT_TRUE(card.saveToLocal());
    const int32_t id = card.noteId();
    card.setName("second");
    EvNote copy = card;
    copy.setNoteId(0);
    ASSERT_TRUE(copy.saveToLocal());
    EXPECT_EQ(copy.noteId(), id);
    EXPECT_EQ(names(DaoEvNote::notes()), QStringList{"second"});
    EXPECT_EQ(DaoEvNote::getId(kGuidA), id);
    EXPECT_TRUE(DaoEvNote::isExistNote(kGuidA));
    EXPECT_FALSE(DaoEvNote::isExistNote(kGuidB));
    EXPECT_EQ(DaoEvNote::getId(kGuidB), -1);
}

TEST_F(StoreTest, DuplicateGuidRowsGetIdUpdateAndRemove)
{
    EvNote a;
    a.setGuid(kGuidA);
    a.setName("a1");
    const int32_t first = DaoEvNote::add(a);
    a.setName("a2");
    const int32_t second = DaoEvNote::add(a);
    ASSERT_GT(second, first);
    EXPECT_EQ(DaoEvNote::getId(kGuidA), second);
    ASSERT_TRUE(a.saveToLocal());
    EXPECT_EQ(a.noteId(), second);
    a.setName("a3");
    ASSERT_TRUE(DaoEvNote::update(a));
    EXPECT_EQ(names(DaoEvNote::notes()), (QStringList{"a1", "a3"}));
    ASSERT_TRUE(DaoEvNote::remove(kGuidA));
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
}

TEST_F(StoreTest, GuidlessCardIsUpdatedAndDeletedByRowId)
{
    EvNote fresh;
    fresh.setName("new card");
    ASSERT_TRUE(fresh.saveToLocal());
    const int32_t id = fresh.noteId();
    ASSERT_GT(id, 0);
    fresh.setName("edited");
    ASSERT_TRUE(fresh.saveToLocal());
    EXPECT_EQ(fresh.noteId(), id);

    EvNote other;
    other.setName("other new card");
    ASSERT_TRUE(other.saveToLocal());
    EXPECT_NE(other.noteId(), id);

    // After a reload the card still knows its row.
    QList<EvNote> loaded = DaoEvNote::notes();
    ASSERT_EQ(names(loaded), (QStringList{"edited", "other new card"}));
    EvNote reloaded = loaded[0];
    EXPECT_EQ(reloaded.noteId(), id);
    reloaded.setName("edited again");
    ASSERT_TRUE(reloaded.saveToLocal());
    EXPECT_EQ(names(DaoEvNote::notes()), (QStringList{"edited again", "other new card"}));

    // Once uploaded, the same row carries the GUID.
    reloaded.setGuid(kGuidB);
    ASSERT_TRUE(reloaded.saveToLocal());
    EXPECT_EQ(reloaded.noteId(), id);
    EXPECT_EQ(DaoEvNote::getId(kGuidB), id);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM note;"), 2);

    ASSERT_TRUE(other.deleteFromLocal());
    EXPECT_TRUE(other.deleted());
    EXPECT_EQ(names(DaoEvNote::notes()), QStringList{"edited again"});
}

TEST_F(StoreTest, DeleteFromLocalRemovesEveryPhoto)
{
    EvNote card;
    card.setGuid(kGuidA);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(card.addImage(image));
    const QStringList files = *card.photoFileNames();
    ASSERT_TRUE(card.saveToLocal());
    ASSERT_TRUE(card.deleteFromLocal());
    EXPECT_TRUE(card.deleted());
    EXPECT_EQ(card.getImageCount(), 0);
    EXPECT_FALSE(card.hasImage());
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(path(f))) << f.toStdString();
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
}

TEST_F(StoreTest, UnreadableRowIsSkippedAndTheOthersKept)
{
    EvNote a, b;
    a.setName("a");
    b.setName("b");
    ASSERT_TRUE(a.saveToLocal());
    {
        SqliteDb db(AppPaths::storeFilePath());
        SqliteStatement st(db, "INSERT INTO note (guid, data) VALUES (?, ?);");
        st.bind(1, QStringLiteral("../../etc"));
        st.bind(2, a.encodeWithCoder().left(40));
        ASSERT_TRUE(st.exec());
        SqliteStatement junk(db, "INSERT INTO note (data) VALUES (?);");
        junk.bind(1, QByteArray("garbage"));
        ASSERT_TRUE(junk.exec());
    }
    ASSERT_TRUE(b.saveToLocal());
    EXPECT_EQ(names(DaoEvNote::notes()), (QStringList{"a", "b"}));
    ASSERT_TRUE(DaoEvNote::deleteCache());
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
}

TEST_F(StoreTest, TwoThreadsSavingAtOnce)
{
    ASSERT_TRUE(DaoEvNote::create());
    constexpr int kPerThread = 25;
    std::atomic<int> failures{0};
    auto worker = [&failures](int t) {
        for (int i = 0; i < kPerThread; ++i) {
            EvNote own;
            own.setName(QStringLiteral("t%1-%2").arg(t).arg(i));
            if (!own.saveToLocal() || !own.saveToLocal()) ++failures;
            EvNote shared;
            shared.setGuid(kGuidA);
            shared.setName(QStringLiteral("shared"));
            if (!shared.saveToLocal()) ++failures;
        }
    };
    std::thread first(worker, 1);
    std::thread second(worker, 2);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM note WHERE guid IS NULL;"), 2 * kPerThread);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM note WHERE guid IS NOT NULL;"), 1);
    EXPECT_EQ(DaoEvNote::notes().size(), 2 * kPerThread + 1);
}

TEST_F(StoreTest, AccountTableNeverHoldsAPassword)
{
    {
        // A row left by an older version with a password in it.
        SqliteDb db(AppPaths::storeFilePath());
        ASSERT_TRUE(db.exec("CREATE TABLE IF NOT EXISTS account (id INTEGER PRIMARY KEY AUTOINCREMENT, user TEXT, "
                            "password TEXT);"));
        ASSERT_TRUE(db.exec("INSERT INTO account (user, password) VALUES ('old', 'hunter2');"));
    }
    DaoAccount dao;
    const auto added = dao.add(Account{0, "alice", "s3cret"});
    ASSERT_TRUE(added.has_value());
    EXPECT_GT(added->accountId, 0);
    EXPECT_EQ(added->password, "s3cret");  // the caller's record is unchanged
    Account changed = *added;
    changed.user = "alice2";
    changed.password = "other";
    ASSERT_TRUE(dao.update(changed));
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM account WHERE password <> '' OR password IS NULL;"), 0);

    const QList<Account> list = dao.accounts();
    ASSERT_EQ(list.size(), 2);
    for (const Account& a : list)
        EXPECT_TRUE(a.password.isEmpty());
    ASSERT_TRUE(dao.remove(changed.accountId));
    EXPECT_EQ(dao.accounts().size(), 1);

    QFile file(AppPaths::storeFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains("s3cret"));
    EXPECT_FALSE(raw.contains("other"));
}

TEST_F(StoreTest, SearchHistoryPrefixMatchesLiterally)
{
    DaoSearchHistory dao;
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1000);
    const QStringList words = {"abc", "ABD", "xab", "50%off", "50xoff", "a_b", "axb", qs("東京")};
    int n = 0;
    for (const QString& w : words)
        ASSERT_TRUE(dao.add(SearchHistory{0, w, t0.addSecs(100 - ++n)}).has_value());
    ASSERT_TRUE(dao.add(SearchHistory{0, qs("東京駅"), t0.addSecs(500)}).has_value());

    const QList<SearchHistory> all = dao.srcWords();
    ASSERT_EQ(all.size(), 9);
    EXPECT_EQ(all.first().word, qs("東京"));  // oldest first
    EXPECT_EQ(all.last().word, qs("東京駅"));
    EXPECT_EQ(all.last().createdDate, t0.addSecs(500));

    auto matched = [&dao](const QString& prefix) {
        QStringList out;
        const auto list = dao.matchedList(prefix);
        if (list) {
            for (const SearchHistory& h : *list)
                out << h.word;
            out.sort();
        }
        return out;
    };
    EXPECT_FALSE(dao.matchedList("").has_value());
    EXPECT_EQ(matched("ab"), (QStringList{"ABD", "abc"}));
    EXPECT_EQ(matched("50%"), QStringList{"50%off"});
    EXPECT_EQ(matched("a_"), QStringList{"a_b"});
    EXPECT_EQ(matched(qs("東京")), (QStringList{qs("東京"), qs("東京駅")}));
    EXPECT_EQ(matched("\\"), QStringList{});

    ASSERT_TRUE(dao.remove(all.first().shId));
    EXPECT_EQ(dao.srcWords().size(), 8);
    ASSERT_TRUE(dao.deleteHistory());
    EXPECT_TRUE(dao.srcWords().isEmpty());
}
