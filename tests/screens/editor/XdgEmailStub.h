#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// A recording xdg-email first on PATH while it lives: it writes its arguments, each ended by
// a NUL byte, to a file, then renames the file into place.
class XdgEmailStub {
public:
    XdgEmailStub()
    {
        out_ = bin_.filePath(QStringLiteral("argv.bin"));
        QFile stub(bin_.filePath(QStringLiteral("xdg-email")));
        if (stub.open(QIODevice::WriteOnly)) {
            stub.write("#!/bin/sh\n"
                       "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$VANTREL_STUB_OUT.part\"\n"
                       "mv \"$VANTREL_STUB_OUT.part\" \"$VANTREL_STUB_OUT\"\n");
            stub.close();
            stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        oldPath_ = qgetenv("PATH");
        qputenv("PATH", bin_.path().toLocal8Bit() + ":" + oldPath_);
        qputenv("VANTREL_STUB_OUT", out_.toLocal8Bit());
    }
    ~XdgEmailStub()
    {
        qputenv("PATH", oldPath_);
        qunsetenv("VANTREL_STUB_OUT");
    }
    bool isValid() const { return bin_.isValid(); }
    QString folder() const { return bin_.path(); }
    bool ran() const { return QFile::exists(out_); }
    // The arguments the stub received; empty when it did not run within the bound (5 s).
    QStringList receivedArguments() const
    {
        for (int i = 0; i < 500 && !ran(); ++i)
            QThread::msleep(10);
        QFile f(out_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList args;
        const QList<QByteArray> parts = f.readAll().split('\0');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            args.append(QString::fromUtf8(parts[i]));
        return args;
    }

private:
    QTemporaryDir bin_;
    QString out_;
    QByteArray oldPath_;
};
