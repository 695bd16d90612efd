#pragma once

#include "EvNote.h"

#include <QList>
#include <QString>

#include <cstdint>

// The card table of "cache.db". Every operation opens its own connection and closes it.
class DaoEvNote {
public:
    static QString dbFilePath();
    static bool create();
    static int32_t add(const EvNote& card);     // new row id, 0 on failure
    static QList<EvNote> notes();               // unreadable rows are skipped
    static int32_t getId(const QString& guid);  // -1 when none
    static bool isExistNote(const QString& guid);
    static bool remove(const QString& guid);
    static bool removeById(int32_t id);
    static bool update(const EvNote& card);
    static bool deleteCache();
    // Insert or rewrite the card's row in one transaction; sets the card's noteId.
    static bool save(EvNote& card);
};
