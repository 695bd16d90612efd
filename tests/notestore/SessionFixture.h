#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "AlertRecorder.h"
#include "Evernote.h"
#include "NoteStoreServer.h"
#include "SecretStoreCredentials.h"
#include "SecretStoreMemory.h"

// Collects the program's console lines (Qt messages) while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }
};

// For the tests that start the standalone service: a QCoreApplication, and the service started
// with `args` and `passwordLine` on its standard input. Gives its first line ("userstore URL"),
// empty when it printed none.
void ensureCoreApplication();
QString startServiceProcess(QProcess& process, const QStringList& args, const QByteArray& passwordLine);

// A local note service with one account, and a session wired to it.
class SessionFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "pw-Kq7tZ2m9";
    static constexpr const char* kConsumerKey = "ck7r2w9q4m1x8z3v";
    static constexpr const char* kConsumerSecret = "5e0c9a17b3d4f268";

    void SetUp() override;
    void TearDown() override;

    NoteServiceConfig configFor(const std::string& userStoreUrl) const;
    std::shared_ptr<Evernote> newSession(const NoteServiceConfig& config);
    void useWrongPassword();

    // A note with one PNG resource and its media element.
    static edam::Note cardNote(const std::string& title, const std::string& body, const std::string& notebookGuid = "");
    static std::string enml(const std::string& text, const std::vector<std::string>& mediaHashes = {});
    static std::string md5(const std::string& bytes);
    static std::string hex(const std::string& bytes);

    std::unique_ptr<notestore::NoteStoreServer> server;
    std::shared_ptr<SecretStoreMemory> secrets;
    std::shared_ptr<SecretStoreCredentials> credentials;
    std::shared_ptr<AlertRecorder> alerts;
    std::shared_ptr<Evernote> session;
    ConsoleCapture* console = nullptr;
};
