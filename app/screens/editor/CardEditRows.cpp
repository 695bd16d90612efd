#include "CardEditRows.h"

#include "EvNote.h"

const std::vector<CardEditRows::Row>& CardEditRows::entries(Table table)
{
    static const std::vector<Row> name = {
        {"敬称（前）", "Prefix", "sirBefore", "SHOW_SIRBEFORE"},
        {"姓", "Last Name", "name0", nullptr},
        {"姓（よみ）", "", "kana0", nullptr},
        {"ミドルネーム", "Middle", "middleName", "SHOW_MIDDLENAME"},
        {"名", "First Name", "name1", nullptr},
        {"名（よみ）", "", "kana1", nullptr},
        {"敬称（後）", "Suffix", "sirAfter", "SHOW_SIRAFTER"},
        {"ニックネーム", "Nickname", "nickName", "SHOW_NICKNAME"},
    };
    static const std::vector<Row> company = {
        {"会社", "Company", "company", nullptr},
        {"会社（よみ）", "", "comkana", nullptr},
        {"部署", "Department", "department", "SHOW_DEPARTMENT"},
        {"役職", "Title", "depTitle", "SHOW_TITLE"},
    };
    static const std::vector<Row> address = {
        {"郵便番号", "Postal Code", "zipcode", "SHOW_ZIPCODE"}, {"都道府県", "Prefecture", "addressPref", nullptr},
        {"市区町村", "County/City", "addressCity", nullptr},    {"その他", "Further Divisions", "address", nullptr},
        {"国", "Country", "country", "SHOW_COUNTRY"},
    };
    static const std::vector<Row> field = {
        {"電話", "Phone", "tel", nullptr},
        {"FAX", "FAX", "fax", nullptr},
        {"メール", "Email", "email", nullptr},
        {"URL", "URL", "url", nullptr},
        {"IM", "Instant Message", "imAccount", "SHOW_IM"},
        {"誕生日", "Birthday", "birthDay", "SHOW_BIRTHDAY"},
        {"日付", "Date", "miscDate", "SHOW_DATE"},
        {"関係者", "Related Person", "relatedPerson", "SHOW_PERSON"},
    };
    switch (table) {
    case NameTable:
        return name;
    case CompanyTable:
        return company;
    case AddressTable:
        return address;
    case FieldTable:
        break;
    }
    return field;
}

std::vector<CardEditRows::Row> CardEditRows::visibleRows(Table table, const QSet<QString>& switchesOn)
{
    std::vector<Row> rows;
    for (const Row& row : entries(table)) {
        if (!row.switchKey || switchesOn.contains(QLatin1String(row.switchKey))) rows.push_back(row);
    }
    return rows;
}

QString CardEditRows::text(Table table, int visibleRow, int kind, const QSet<QString>& switchesOn)
{
    const std::vector<Row> rows = visibleRows(table, switchesOn);
    if (visibleRow < 0 || visibleRow >= int(rows.size())) return QString(QLatin1String(""));
    const Row& row = rows[size_t(visibleRow)];
    switch (kind) {
    case 0:
        return QString::fromUtf8(row.ja);
    case 1:
        return QString::fromUtf8(row.en);
    case 2:
        return QString::fromLatin1(row.key);
    default:
        return QString(QLatin1String(""));
    }
}

QStringList CardEditRows::fieldNames(const QSet<QString>& switchesOn)
{
    QStringList names;
    for (const Row& row : entries(FieldTable)) {
        if (row.switchKey && switchesOn.contains(QLatin1String(row.switchKey))) names.append(QLatin1String(row.key));
    }
    return names;
}

QString CardEditRows::boundKey(Table table, const Row& row, const EvNote& card)
{
    const QString key = QLatin1String(row.key);
    if (table == NameTable && key == QLatin1String("name0") && card.name0().isEmpty() && card.name1().isEmpty())
        return QStringLiteral("name");
    return key;
}
