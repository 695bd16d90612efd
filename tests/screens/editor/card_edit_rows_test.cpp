#include "QtPrinters.h"
#include "CardEditRows.h"
#include "EvNote.h"
#include "OptionalFields.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "UserDefaults.h"
#include <QTemporaryDir>

namespace {

using Table = CardEditRows::Table;

QStringList keysOf(Table table, const QSet<QString>& on)
{
    QStringList keys;
    for (const auto& row : CardEditRows::visibleRows(table, on))
        keys.append(QLatin1String(row.key));
    return keys;
}

QSet<QString> allOn()
{
    QSet<QString> on;
    for (const auto& f : OptionalFields::all())
        on.insert(QLatin1String(f.key));
    return on;
}

struct Expected {
    QStringList name, company, address, field;
};

const QStringList kNameFixed{"name0", "kana0", "name1", "kana1"};
const QStringList kCompanyFixed{"company", "comkana"};
const QStringList kAddressFixed{"addressPref", "addressCity", "address"};
const QStringList kFieldFixed{"tel", "fax", "email", "url"};

void expectRows(const QSet<QString>& on, const Expected& e, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(keysOf(Table::NameTable, on), e.name);
    EXPECT_EQ(keysOf(Table::CompanyTable, on), e.company);
    EXPECT_EQ(keysOf(Table::AddressTable, on), e.address);
    EXPECT_EQ(keysOf(Table::FieldTable, on), e.field);
    // the field table's optional sections follow the fixed four in fieldNames' order
    EXPECT_EQ(kFieldFixed + CardEditRows::fieldNames(on), e.field);
}

}  // namespace

TEST(CardEditRows, EverySwitchOffGivesTheFixedRows)
{
    expectRows({}, {kNameFixed, kCompanyFixed, kAddressFixed, kFieldFixed}, "all off");
}

TEST(CardEditRows, EverySwitchOnGivesEveryEntryInItsOrder)
{
    expectRows(allOn(),
               {{"sirBefore", "name0", "kana0", "middleName", "name1", "kana1", "sirAfter", "nickName"},
                {"company", "comkana", "department", "depTitle"},
                {"zipcode", "addressPref", "addressCity", "address", "country"},
                {"tel", "fax", "email", "url", "imAccount", "birthDay", "miscDate", "relatedPerson"}},
               "all on");
}

TEST(CardEditRows, EachSwitchAloneAddsOneRowInItsPlace)
{
    struct Case {
        const char* key;
        Expected rows;
    };
    const Case cases[] = {
        {"SHOW_ZIPCODE",
         {kNameFixed, kCompanyFixed, {"zipcode", "addressPref", "addressCity", "address"}, kFieldFixed}},
        {"SHOW_COUNTRY",
         {kNameFixed, kCompanyFixed, {"addressPref", "addressCity", "address", "country"}, kFieldFixed}},
        {"SHOW_SIRBEFORE",
         {{"sirBefore", "name0", "kana0", "name1", "kana1"}, kCompanyFixed, kAddressFixed, kFieldFixed}},
        {"SHOW_MIDDLENAME",
         {{"name0", "kana0", "middleName", "name1", "kana1"}, kCompanyFixed, kAddressFixed, kFieldFixed}},
        {"SHOW_SIRAFTER",
         {{"name0", "kana0", "name1", "kana1", "sirAfter"}, kCompanyFixed, kAddressFixed, kFieldFixed}},
        {"SHOW_NICKNAME",
         {{"name0", "kana0", "name1", "kana1", "nickName"}, kCompanyFixed, kAddressFixed, kFieldFixed}},
        {"SHOW_TITLE", {kNameFixed, {"company", "comkana", "depTitle"}, kAddressFixed, kFieldFixed}},
        {"SHOW_DEPARTMENT", {kNameFixed, {"company", "comkana", "department"}, kAddressFixed, kFieldFixed}},
        {"SHOW_IM", {kNameFixed, kCompanyFixed, kAddressFixed, kFieldFixed + QStringList{"imAccount"}}},
        {"SHOW_BIRTHDAY", {kNameFixed, kCompanyFixed, kAddressFixed, kFieldFixed + QStringList{"birthDay"}}},
        {"SHOW_DATE", {kNameFixed, kCompanyFixed, kAddressFixed, kFieldFixed + QStringList{"miscDate"}}},
        {"SHOW_PERSON", {kNameFixed, kCompanyFixed, kAddressFixed, kFieldFixed + QStringList{"relatedPerson"}}},
    };
    ASSERT_EQ(std::size(cases), size_t(OptionalFields::kCount));
    for (const Case& c : cases)
        expectRows({QLatin1String(c.key)}, c.rows, c.key);
}

TEST(CardEditRows, RowTextsByKind)
{
    const QSet<QString> on{QStringLiteral("SHOW_SIRBEFORE")};
    struct Case {
        Table table;
        int row, kind;
        const char* text;
    };
    const Case cases[] = {
        {Table::NameTable, 0, 0, "敬称（前）"},
        {Table::NameTable, 0, 1, "Prefix"},
        {Table::NameTable, 0, 2, "sirBefore"},
        {Table::NameTable, 1, 1, "Last Name"},
        {Table::NameTable, 2, 0, "姓（よみ）"},
        {Table::NameTable, 2, 1, ""},
        {Table::NameTable, 3, 1, "First Name"},
        {Table::NameTable, 4, 2, "kana1"},
        {Table::NameTable, 5, 0, ""},
        {Table::NameTable, 1, 3, ""},
        {Table::NameTable, -1, 0, ""},
        {Table::CompanyTable, 1, 2, "comkana"},
        {Table::AddressTable, 2, 1, "Further Divisions"},
        {Table::FieldTable, 2, 0, "メール"},
        {Table::FieldTable, 3, 1, "URL"},
    };
    for (const Case& c : cases) {
        const QString text = CardEditRows::text(c.table, c.row, c.kind, on);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.table << " " << c.row << " " << c.kind;
        EXPECT_FALSE(text.isNull());
    }
}

TEST(CardEditRows, FamilyNameRowEditsTheWholeNameOfACardWithoutNameParts)
{
    const auto rows = CardEditRows::visibleRows(Table::NameTable, {});
    const auto& lastName = rows[0];
    EvNote card;
    card.setName(QStringLiteral("Jane Roe"));
    EXPECT_EQ(CardEditRows::boundKey(Table::NameTable, lastName, card), "name");
    EXPECT_EQ(CardEditRows::boundKey(Table::NameTable, rows[2], card), "name1");
    card.setName1(QStringLiteral("Jane"));
    EXPECT_EQ(CardEditRows::boundKey(Table::NameTable, lastName, card), "name0");
    card.setName1(QString());
    card.setName0(QStringLiteral("Roe"));
    EXPECT_EQ(CardEditRows::boundKey(Table::NameTable, lastName, card), "name0");
    // only the name table falls back
    const auto company = CardEditRows::visibleRows(Table::CompanyTable, {});
    EXPECT_EQ(CardEditRows::boundKey(Table::CompanyTable, company[0], EvNote()), "company");
}

TEST(CardEditRows, EveryKeyIsACardField)
{
    for (int t = 0; t < CardEditRows::kTableCount; ++t) {
        for (const auto& row : CardEditRows::entries(Table(t))) {
            EvNote card;
            EXPECT_TRUE(card.setValueForField(QLatin1String(row.key), QStringLiteral("x"))) << row.key;
            EXPECT_EQ(card.valueForField(QLatin1String(row.key)), "x") << row.key;
        }
    }
}

TEST(OptionalFields, SwitchesStartOffAndAreWrittenTogether)
{
    QTemporaryDir dir;
    UserDefaults settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat), {});
    EXPECT_TRUE(OptionalFields::readOn(settings).isEmpty());
    OptionalFields::write(settings, {QStringLiteral("SHOW_IM"), QStringLiteral("SHOW_ZIPCODE")});
    EXPECT_EQ(OptionalFields::readOn(settings), (QSet<QString>{"SHOW_IM", "SHOW_ZIPCODE"}));
    EXPECT_EQ(settings.value("SHOW_COUNTRY").toBool(), false);
    EXPECT_TRUE(settings.isStored("SHOW_PERSON"));
    OptionalFields::write(settings, {});
    EXPECT_TRUE(OptionalFields::readOn(settings).isEmpty());
    // the checklist's switches are exactly the editor's optional rows
    QSet<QString> rowSwitches;
    for (int t = 0; t < CardEditRows::kTableCount; ++t)
        for (const auto& row : CardEditRows::entries(Table(t)))
            if (row.switchKey) rowSwitches.insert(QLatin1String(row.switchKey));
    EXPECT_EQ(rowSwitches, allOn());
}
