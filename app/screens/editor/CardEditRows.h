#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class EvNote;

// The editor's field rows: four tables of fixed entries, some of which show only while
// their optional-field switch is on. A plain function of the switches.
class CardEditRows {
public:
    // Tables by their tag.
    enum Table { NameTable = 0, CompanyTable = 1, AddressTable = 2, FieldTable = 3 };
    static constexpr int kTableCount = 4;

    struct Row {
        const char* ja;
        const char* en;
        const char* key;        // the card's field
        const char* switchKey;  // null: always shown
    };

    // Every entry of a table, in its fixed order.
    static const std::vector<Row>& entries(Table table);
    // The rows shown with these switches on: the fixed entries and the optional ones whose
    // switch is on, in the fixed order.
    static std::vector<Row> visibleRows(Table table, const QSet<QString>& switchesOn);
    // Row text by kind: 0 the Japanese label, 1 the English one, 2 the key; any other kind, or
    // a row past the end, gives the empty string.
    static QString text(Table table, int visibleRow, int kind, const QSet<QString>& switchesOn);
    // Keys of the optional rows of the field table that are on, in their fixed order.
    static QStringList fieldNames(const QSet<QString>& switchesOn);
    // The card field a row edits: the family-name row edits the whole name of a card that
    // has neither a family nor a given name.
    static QString boundKey(Table table, const Row& row, const EvNote& card);
};
