#include "DemoServerProcess.h"

DemoServerProcess::~DemoServerProcess()
{
    stop();
}

bool DemoServerProcess::start(std::string* error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_BUILD_DIR"), QStringLiteral(VANTREL_BINARY_DIR));
    process_.setProcessEnvironment(env);
    process_.start(QStringLiteral(VANTREL_SOURCE_DIR "/scripts/demo-server"), {runDir_.path()});
    if (!process_.waitForStarted(30000)) {
        *error = "scripts/demo-server did not start";
        return false;
    }
    for (const char* key : {"url", "user", "password"}) {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(120000)) {
                *error = "no line from scripts/demo-server: " + errorOutput().toStdString();
                return false;
            }
        }
        const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
        const QString prefix = QString::fromLatin1(key) + u' ';
        if (!line.startsWith(prefix)) {
            *error = "unexpected line: " + line.toStdString();
            return false;
        }
        printed_[QString::fromLatin1(key)] = line.mid(prefix.size());
    }
    return true;
}

bool DemoServerProcess::stop()
{
    if (process_.state() == QProcess::NotRunning) return process_.exitStatus() == QProcess::NormalExit;
    process_.terminate();
    return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit;
}
