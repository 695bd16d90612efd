#pragma once

#include <QProcessEnvironment>
#include <QString>

class QSettings;

// Where and how the program reaches the note service. Read from the program's settings and
// the environment; nothing here is compiled in but the public host and the time-outs.
struct NoteServiceConfig {
    static constexpr const char* kDefaultHost = "www.evernote.com";
    static constexpr const char* kUserStorePath = "/edam/user";
    static constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

    QString userStoreUrl = userStoreUrlForHost(QLatin1String(kDefaultHost));  // user-store endpoint
    QString consumerKey;
    QString consumerSecret;
    int noteStoreTimeoutMs = 15000;  // client made at sign-in
    int usageTimeoutMs = 30000;      // client made by the usage query
    int userStoreTimeoutMs = 15000;
    QString caBundle = kSystemCaBundle;  // trust anchors for HTTPS

    // Keys: "NoteService/host" or "NoteService/userStoreUrl", "NoteService/consumerKey",
    // "NoteService/consumerSecret", "NoteService/noteStoreTimeoutMs",
    // "NoteService/usageTimeoutMs", "NoteService/userStoreTimeoutMs".
    // Environment (wins over settings): VANTREL_NOTE_SERVICE_URL, VANTREL_CONSUMER_KEY,
    // VANTREL_CONSUMER_SECRET.
    static NoteServiceConfig load(const QSettings& settings,
                                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    static QString userStoreUrlForHost(const QString& host);
};
