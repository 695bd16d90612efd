#include "DaoEvNote.h"

#include "AppPaths.h"
#include "SqliteDb.h"

#include <QDebug>

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS note (id INTEGER PRIMARY KEY AUTOINCREMENT,guid TEXT, data BLOB, ocred BOOL, "
    "seqocred BOOL, favorite BOOL, createddate INTEGER, updateddate INTEGER, cacheddate INTEGER, deleted BOOL);";
constexpr const char* kInsert =
    "INSERT INTO note (guid, data, ocred, seqocred, favorite, createddate, updateddate, cacheddate, deleted) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kSelectAll = "SELECT data FROM note;";
constexpr const char* kSelectId = "SELECT id from note WHERE guid = ?;";
constexpr const char* kCountAll = "select count(*) as count from note";
constexpr const char* kCountGuid = "SELECT COUNT(*) AS COUNT FROM note WHERE guid = ?;";
constexpr const char* kDeleteGuid = "DELETE FROM note WHERE guid = ?;";
constexpr const char* kDeleteId = "DELETE FROM note WHERE id = ?;";
constexpr const char* kUpdate =
    "UPDATE note SET guid= ?, data = ?, ocred = ?, seqocred = ?, favorite = ?, createddate = ?, updateddate = ?, "
    "cacheddate = ? , deleted = ? WHERE id = ?;";
constexpr const char* kGuidOfRow = "SELECT guid FROM note WHERE id = ?;";
constexpr const char* kDeleteAll = "DELETE FROM note;";

// Guid, archive, tag flags, dates and deleted flag: the first nine parameters of insert and update.
void bindCard(SqliteStatement& st, const EvNote& card)
{
    st.bind(1, card.isNew() ? QString() : card.guid());
    st.bind(2, card.encodeWithCoder());
    st.bind(3, card.isOCRed());
    st.bind(4, card.isSeqORCed());
    st.bind(5, card.isFavorited());
    st.bind(6, card.createdDate());
    st.bind(7, card.updatedDate());
    st.bind(8, card.cachedDate());
    st.bind(9, card.deleted());
}

bool openStore(SqliteDb& db)
{
    if (!db.isOpen()) return false;
    return db.exec(kCreate);
}

int32_t insertRow(SqliteDb& db, const EvNote& card)
{
    SqliteStatement st(db, kInsert);
    bindCard(st, card);
    return static_cast<int32_t>(st.execInsert());
}

// Rewrites the row whose id is the card's noteId; answers the number of rows changed.
int updateRow(SqliteDb& db, const EvNote& card)
{
    SqliteStatement st(db, kUpdate);
    bindCard(st, card);
    st.bind(10, card.noteId());
    if (!st.exec()) return -1;
    return db.changes();
}

int32_t idOfGuid(SqliteDb& db, const QString& guid)
{
    SqliteStatement st(db, kSelectId);
    st.bind(1, guid);
    int32_t id = -1;
    while (st.step())
        id = static_cast<int32_t>(st.columnInt(0));
    return id;
}

bool existsGuid(SqliteDb& db, const QString& guid)
{
    {
        SqliteStatement all(db, kCountAll);
        all.exec();
    }
    SqliteStatement st(db, kCountGuid);
    st.bind(1, guid);
    return st.step() && st.columnInt(0) > 0;
}

// A row without a GUID, so a card that was stored before its upload keeps its row.
bool isGuidlessRow(SqliteDb& db, int32_t id)
{
    SqliteStatement st(db, kGuidOfRow);
    st.bind(1, id);
    return st.step() && st.isNull(0);
}

}  // namespace

QString DaoEvNote::dbFilePath()
{
    return AppPaths::storeFilePath();
}

bool DaoEvNote::create()
{
    SqliteDb db(dbFilePath());
    return openStore(db);
}

int32_t DaoEvNote::add(const EvNote& card)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return 0;
    return insertRow(db, card);
}

QList<EvNote> DaoEvNote::notes()
{
    QList<EvNote> cards;
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return cards;
    SqliteStatement st(db, kSelectAll);
    int row = 0;
    while (st.step()) {
        ++row;
        std::optional<EvNote> card = EvNote::fromArchive(st.columnBlob(0));
        if (card)
            cards.append(std::move(*card));
        else
            qWarning("Unreadable card archive in row %d skipped", row);
    }
    return cards;
}

int32_t DaoEvNote::getId(const QString& guid)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return -1;
    return idOfGuid(db, guid);
}

bool DaoEvNote::isExistNote(const QString& guid)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return false;
    return existsGuid(db, guid);
}

bool DaoEvNote::remove(const QString& guid)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return false;
    SqliteStatement st(db, kDeleteGuid);
    st.bind(1, guid);
    return st.exec();
}

bool DaoEvNote::removeById(int32_t id)
{
    SqliteDb db(dbFilePath());
    return openStore(db) && db.execWithId(kDeleteId, id);
}

bool DaoEvNote::update(const EvNote& card)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return false;
    return updateRow(db, card) >= 0;
}

bool DaoEvNote::deleteCache()
{
    SqliteDb db(dbFilePath());
    return openStore(db) && db.exec(kDeleteAll);
}

bool DaoEvNote::save(EvNote& card)
{
    SqliteDb db(dbFilePath());
    if (!openStore(db)) return false;
    SqliteTransaction tx(db);
    if (!tx.ok()) return false;
    const int32_t previousId = card.noteId();
    if (!card.isNew() && existsGuid(db, card.guid())) {
        card.setNoteId(idOfGuid(db, card.guid()));
        if (updateRow(db, card) < 0) {
            card.setNoteId(previousId);
            return false;
        }
        return tx.commit();
    }
    // A card stored before it had a GUID is found by its row id.
    if (previousId > 0 && isGuidlessRow(db, previousId)) {
        const int changed = updateRow(db, card);
        if (changed < 0) return false;
        if (changed > 0) return tx.commit();
    }
    card.setNoteId(0);
    const int32_t id = insertRow(db, card);
    if (id <= 0) {
        card.setNoteId(previousId);
        return false;
    }
    // The archive carries the row id so the card can be found again after a reload.
    card.setNoteId(id);
    if (updateRow(db, card) != 1 || !tx.commit()) {
        card.setNoteId(previousId);
        return false;
    }
    return true;
}
