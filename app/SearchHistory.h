#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// A remembered search word.
struct SearchHistory {
    int32_t shId = 0;
    QString word;
    QDateTime createdDate;
};
