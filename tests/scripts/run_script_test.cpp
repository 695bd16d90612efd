// scripts/run without a display: one line naming the scanner command, and nothing started.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RunScriptTest, WithoutADisplaySaysSoInOneLineAndStartsNothing)
{
    struct Case {
        const char* name;
        bool setEmpty;  // DISPLAY and WAYLAND_DISPLAY present but empty, rather than unset
    };
    const Case cases[] = {{"unset", false}, {"empty", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QTemporaryDir tmp;
        QTemporaryDir stubs;
        ASSERT_TRUE(home.isValid() && tmp.isValid() && stubs.isValid());
        // Every program the script could start records that it was started.
        const QString log = home.filePath(QStringLiteral("started.log"));
        for (const char* program : {"apt-get", "sudo", "cmake", "ninja", "ccache", "xvfb-run", "vantrel",
                                    "vantrel-notestore", "vantrel-demo-notes", "vantrel-scan", "mktemp"}) {
            QFile stub(stubs.filePath(QString::fromLatin1(program)));
            ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
            stub.write(
                QStringLiteral("#!/bin/sh\necho %1 >> '%2'\nexit 0\n").arg(QLatin1String(program), log).toUtf8());
            stub.close();
            stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QString build = home.filePath(QStringLiteral("build"));

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), stubs.path() + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.insert(QStringLiteral("VANTREL_SKIP_SETUP"), QStringLiteral("1"));
        env.insert(QStringLiteral("VANTREL_BUILD_DIR"), build);
        if (c.setEmpty) {
            env.insert(QStringLiteral("DISPLAY"), QString());
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
        }
        QProcess run;
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral(VANTREL_SOURCE_DIR "/scripts/run"), {});
        ASSERT_TRUE(run.waitForStarted(30000));
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(run.exitCode(), 0);

        const QString output = QString::fromUtf8(run.readAll());
        EXPECT_EQ(output.count(u'\n'), 1) << output.toStdString();
        EXPECT_TRUE(output.endsWith(u'\n'));
        EXPECT_TRUE(output.contains(QStringLiteral("DISPLAY"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("./scripts/run PHOTO..."))) << output.toStdString();

        EXPECT_FALSE(QFile::exists(log)) << "started: " << [&] {
            QFile f(log);
            return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
        }();
        EXPECT_FALSE(QFile::exists(build));
        EXPECT_TRUE(QDir(tmp.path()).isEmpty());
    }
}

}  // namespace
