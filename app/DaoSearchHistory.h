#pragma once

#include "SearchHistory.h"

#include <QList>
#include <QString>

#include <optional>

// The history table of "cache.db": remembered search words.
class DaoSearchHistory {
public:
    DaoSearchHistory();
    static QString getDbFilePath();
    std::optional<SearchHistory> add(const SearchHistory& record);
    QList<SearchHistory> srcWords();
    // Words that begin with the prefix (ASCII letters in either case); '%' and '_' in the
    // prefix match themselves. Absent for an empty prefix.
    std::optional<QList<SearchHistory>> matchedList(const QString& prefix);
    bool remove(int32_t shId);
    bool deleteHistory();

private:
    QString m_path;
};
