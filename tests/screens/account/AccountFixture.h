#pragma once

#include <QStringList>

#include <memory>

#include "ScreenFixture.h"

// The screen fixture, with helpers for the account screens: sign-in, the stored account row,
// and a way to swap a platform service before start-up.
class AccountFixture : public ScreenFixture {
protected:
    // Fresh fakes for every SetUp, so that the cases of a table start clean.
    void SetUp() override;
    // Start-up, with the window made active (shortcuts and focus need it).
    void launch();
    // Types the pair into the sign-in screen on top and clicks Sign in.
    void signIn(const QString& user, const QString& password);
    // Waits for every call off the GUI thread and its continuation.
    static bool settle();
    // Rebuilds the context and the delegate over the current `platform` (after a test swapped
    // a service); nothing is launched.
    void rewire();
    // The password column of every account row, as stored.
    QStringList storedPasswordColumn() const;
    QStringList accountUsers() const;
    // The alerts shown, as "title|message".
    QStringList alertTexts() const;
    // The methods of the server's call journal, in order.
    QStringList journalMethods() const;
};

// Keeps every Qt message of the process while it lives.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    QString text() const;
};
