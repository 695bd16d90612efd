// The standalone local service, and secrets kept out of files and console output.
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "NotesFile.h"
#include "SessionFixture.h"

namespace {

const QString kServerBinary = QStringLiteral(VANTREL_BINARY_DIR "/bin/vantrel-notestore");

class CliTest : public SessionFixture {
protected:
    static void SetUpTestSuite() { ensureCoreApplication(); }
};

TEST_F(CliTest, ServesTheAccountWhosePasswordArrivesOnStandardInput)
{
    QProcess p;
    const QString first = startServiceProcess(p, {QStringLiteral("--user"), QStringLiteral("bob")}, "bob-Pw-93kd\n");
    ASSERT_TRUE(first.startsWith(QStringLiteral("userstore http://127.0.0.1:"))) << first.toStdString();
    ASSERT_TRUE(first.endsWith(QStringLiteral("/edam/user")));
    EXPECT_FALSE(p.arguments().join(' ').contains(QStringLiteral("bob-Pw-93kd")));

    secrets->writeSecret(QStringLiteral("bob"), QStringLiteral("bob-Pw-93kd"));
    credentials->setUserName(QStringLiteral("bob"));
    session = newSession(configFor(first.mid(10).toStdString()));
    EXPECT_TRUE(session->connectCheck());
    const auto notebooks = session->listNotebooks();
    ASSERT_TRUE(notebooks.has_value());
    EXPECT_EQ(notebooks->size(), 1u);

    useWrongPassword();
    secrets->writeSecret(QStringLiteral("bob"), QStringLiteral("wrong"));
    EXPECT_FALSE(session->connectCheck());

    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("bob-Pw-93kd")));
}

TEST_F(CliTest, RefusesToStartWithoutUserOrPassword)
{
    struct Case {
        QStringList args;
        QByteArray input;
    };
    const Case cases[] = {
        {{}, "pw\n"},
        {{QStringLiteral("--user"), QStringLiteral("bob")}, ""},
        {{QStringLiteral("--user"), QStringLiteral("bob"), QStringLiteral("--port"), QStringLiteral("x")}, "pw\n"},
        {{QStringLiteral("--user"), QStringLiteral("bob"), QStringLiteral("--password"), QStringLiteral("pw")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        p.start(kServerBinary, c.args);
        ASSERT_TRUE(p.waitForStarted(30000));
        p.write(c.input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
}

TEST_F(CliTest, RefusesANumberThatIsNotWholeOrOutOfRange)
{
    struct Case {
        const char* option;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"--port", "12abc", "--port takes a whole number from 0 to 65535, not \"12abc\""},
        {"--port", "", "--port takes a whole number from 0 to 65535"},
        {"--port", "-1", "--port takes a whole number from 0 to 65535"},
        {"--port", "+80", "--port takes a whole number from 0 to 65535"},
        {"--port", " 80", "--port takes a whole number from 0 to 65535"},
        {"--port", "0x50", "--port takes a whole number from 0 to 65535"},
        {"--port", "65536", "--port takes a whole number from 0 to 65535"},
        {"--port", "99999999999999999999", "--port takes a whole number from 0 to 65535"},
        {"--max-connections", "0", "--max-connections takes a whole number from 1 to 4096"},
        {"--read-timeout-ms", "1s", "--read-timeout-ms takes a whole number from 1 to 3600000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
        QProcess p;
        p.start(kServerBinary, {QStringLiteral("--user"), QStringLiteral("bob"), QString::fromLatin1(c.option),
                                QString::fromLatin1(c.value)});
        ASSERT_TRUE(p.waitForStarted(30000));
        p.write("pw\n");
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QString::fromLatin1(c.message)));
    }
}

TEST_F(CliTest, HelpGoesToStandardOutputAndEndsTheRun)
{
    QProcess p;
    p.start(kServerBinary, {QStringLiteral("--help")});
    ASSERT_TRUE(p.waitForStarted(30000));
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).startsWith(QStringLiteral("usage: vantrel-notestore")));
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
}

TEST_F(CliTest, StartsWithTheNotesOfAFileOnlyWhenEveryNoteIsSound)
{
    QTemporaryDir dir;
    edam::Note sound = cardNote("Sound_Co", "png-sound");
    sound.__set_content(enml("NAME:Sound", {hex(md5("png-sound"))}));
    edam::Note unknownMedia = cardNote("Broken_Co", "png-broken");
    unknownMedia.__set_content(enml("NAME:Broken", {hex(md5("another photo"))}));
    struct Case {
        const char* name;
        std::vector<edam::Note> notes;
        bool serves;
    };
    const Case cases[] = {{"sound", {sound, sound}, true},
                          {"media without its resource", {sound, unknownMedia}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.filePath(QString::fromLatin1(c.name)).toStdString();
        std::string error;
        ASSERT_TRUE(notestore::writeNotesFile(file, c.notes, &error)) << error;
        QProcess p;
        p.start(kServerBinary, {QStringLiteral("--user"), QStringLiteral("bob"), QStringLiteral("--notes"),
                                QString::fromStdString(file)});
        ASSERT_TRUE(p.waitForStarted(30000));
        p.write("bob-Pw-93kd\n");
        p.closeWriteChannel();
        if (!c.serves) {
            ASSERT_TRUE(p.waitForFinished(30000));
            EXPECT_EQ(p.exitCode(), 1);
            EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
            continue;
        }
        ASSERT_TRUE(p.waitForReadyRead(30000));
        const QString first = QString::fromUtf8(p.readLine()).trimmed();
        ASSERT_TRUE(first.startsWith(QStringLiteral("userstore "))) << first.toStdString();
        secrets->writeSecret(QStringLiteral("bob"), QStringLiteral("bob-Pw-93kd"));
        credentials->setUserName(QStringLiteral("bob"));
        session = newSession(configFor(first.mid(10).toStdString()));
        const auto listing = session->findNotes(edam::NoteFilter());
        ASSERT_TRUE(listing.has_value());
        EXPECT_EQ(listing->notes.size(), 2u);
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
    }
}

TEST_F(CliTest, NoSecretInSettingsOrConsole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vantrel.ini"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("NoteService/userStoreUrl"), QString::fromStdString(server->userStoreUrl()));
        settings.setValue(QStringLiteral("NOTEBOOK_NAME"), QStringLiteral("Cards"));
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("VANTREL_CONSUMER_KEY"), QString::fromLatin1(kConsumerKey));
    env.insert(QStringLiteral("VANTREL_CONSUMER_SECRET"), QString::fromLatin1(kConsumerSecret));
    {
        QSettings settings(file, QSettings::IniFormat);
        session = newSession(NoteServiceConfig::load(settings, env));
        EXPECT_TRUE(session->connectCheck());
        EXPECT_TRUE(session->listNotebooks().has_value());
        useWrongPassword();
        EXPECT_FALSE(session->connectCheck());
        server->setVersionAccepted(false);
        session->listTags();
        server->setVersionAccepted(true);
        server->injectFault("authenticate", notestore::Fault{notestore::FaultKind::Drop});
        EXPECT_FALSE(session->connectCheck());
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    const QString console = this->console->text();
    EXPECT_FALSE(console.isEmpty());
    for (const char* secret : {kPassword, "not-the-password", kConsumerKey, kConsumerSecret, "S=s1:"}) {
        SCOPED_TRACE(secret);
        EXPECT_FALSE(written.contains(secret));
        EXPECT_FALSE(console.contains(QString::fromLatin1(secret)));
    }
}

}  // namespace
