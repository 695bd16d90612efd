#pragma once

#include <optional>

#include <QString>

// The account the session signs in with. Start-up names the user; the password is looked up
// only when a sign-in needs it and is never kept here.
class Credentials {
public:
    virtual ~Credentials() = default;
    virtual QString userName() const = 0;
    virtual std::optional<QString> password() const = 0;
};
