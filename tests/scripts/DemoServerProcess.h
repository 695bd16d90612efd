#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

// scripts/demo-server run as scripts/run runs it, on this build tree; ended with the object.
class DemoServerProcess {
public:
    ~DemoServerProcess();
    // Starts it and reads its "url", "user" and "password" lines. False (and *error) otherwise.
    bool start(std::string* error);
    // Ends it (TERM) and waits; true when it ended normally.
    bool stop();
    QString value(const char* key) const { return printed_.value(QString::fromLatin1(key)); }
    QString errorOutput() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QTemporaryDir runDir_;
    QProcess process_;
    QMap<QString, QString> printed_;
};
