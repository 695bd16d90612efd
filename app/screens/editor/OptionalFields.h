#pragma once

#include <QSet>
#include <QString>

#include <array>

class UserDefaults;

// The twelve optional card fields that the editor shows only when their switch (a user
// default, absent = off) is on, in the checklist's order.
class OptionalFields {
public:
    struct Field {
        const char* ja;
        const char* en;
        const char* property;  // the checklist's name for it
        const char* key;       // the user default
    };
    static constexpr int kCount = 12;

    static const std::array<Field, kCount>& all();
    static QString label(const Field& field, bool jp);
    // The keys of the switches that are on.
    static QSet<QString> readOn(const UserDefaults& settings);
    // Writes every switch: on exactly when its key is in on.
    static void write(UserDefaults& settings, const QSet<QString>& on);
};
