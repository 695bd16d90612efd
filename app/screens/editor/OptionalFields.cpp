#include "OptionalFields.h"

#include "UserDefaults.h"

const std::array<OptionalFields::Field, OptionalFields::kCount>& OptionalFields::all()
{
    static const std::array<Field, kCount> fields = {{
        {"郵便番号", "Postal Code", "showZipcode", "SHOW_ZIPCODE"},
        {"国", "Country", "showCountry", "SHOW_COUNTRY"},
        {"敬称（前）", "Prefix", "showSirBefore", "SHOW_SIRBEFORE"},
        {"ミドルネーム", "Middle", "showMiddleName", "SHOW_MIDDLENAME"},
        {"敬称（後）", "Suffix", "showSirAfter", "SHOW_SIRAFTER"},
        {"ニックネーム", "Nickname", "showNickName", "SHOW_NICKNAME"},
        {"役職", "Job Title", "showTitle", "SHOW_TITLE"},
        {"部署", "Department", "showDeaprtment", "SHOW_DEPARTMENT"},
        {"IM", "Instant Message", "showIM", "SHOW_IM"},
        {"誕生日", "Birthday", "showBirthDay", "SHOW_BIRTHDAY"},
        {"日付", "Date", "showDate", "SHOW_DATE"},
        {"関係者", "Related Person", "showRelatedPerson", "SHOW_PERSON"},
    }};
    return fields;
}

QString OptionalFields::label(const Field& field, bool jp)
{
    return QString::fromUtf8(jp ? field.ja : field.en);
}

QSet<QString> OptionalFields::readOn(const UserDefaults& settings)
{
    QSet<QString> on;
    for (const Field& f : all()) {
        if (settings.value(QLatin1String(f.key), false).toBool()) on.insert(QLatin1String(f.key));
    }
    return on;
}

void OptionalFields::write(UserDefaults& settings, const QSet<QString>& on)
{
    for (const Field& f : all())
        settings.setValue(QLatin1String(f.key), on.contains(QLatin1String(f.key)));
    settings.sync();
}
