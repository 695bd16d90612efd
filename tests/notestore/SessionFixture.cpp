#include "SessionFixture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QtGlobal>

namespace {

std::mutex gConsoleMutex;
QStringList gConsole;

void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    std::lock_guard lock(gConsoleMutex);
    gConsole.push_back(text);
}

}  // namespace

ConsoleCapture::ConsoleCapture()
{
    {
        std::lock_guard lock(gConsoleMutex);
        gConsole.clear();
    }
    qInstallMessageHandler(captureMessage);
}

ConsoleCapture::~ConsoleCapture()
{
    qInstallMessageHandler(nullptr);
}

QStringList ConsoleCapture::lines() const
{
    std::lock_guard lock(gConsoleMutex);
    return gConsole;
}

void ensureCoreApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_notestore";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

QString startServiceProcess(QProcess& process, const QStringList& args, const QByteArray& passwordLine)
{
    process.start(QStringLiteral(VANTREL_BINARY_DIR "/bin/vantrel-notestore"), args);
    if (!process.waitForStarted(30000)) return {};
    process.write(passwordLine);
    process.closeWriteChannel();
    if (!process.waitForReadyRead(30000)) return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

void SessionFixture::SetUp()
{
    console = new ConsoleCapture;
    notestore::NoteStoreServer::Options options;
    options.consumerKey = kConsumerKey;
    options.consumerSecret = kConsumerSecret;
    server = std::make_unique<notestore::NoteStoreServer>(options);
    server->addAccount(kUser, kPassword);
    server->start();

    secrets = std::make_shared<SecretStoreMemory>();
    secrets->writeSecret(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    credentials = std::make_shared<SecretStoreCredentials>(*secrets);
    credentials->setUserName(QString::fromLatin1(kUser));
    alerts = std::make_shared<AlertRecorder>();
    session = newSession(configFor(server->userStoreUrl()));
}

void SessionFixture::TearDown()
{
    session.reset();
    server->stop();
    delete console;
    console = nullptr;
}

NoteServiceConfig SessionFixture::configFor(const std::string& userStoreUrl) const
{
    NoteServiceConfig c;
    c.userStoreUrl = QString::fromStdString(userStoreUrl);
    c.consumerKey = QString::fromLatin1(kConsumerKey);
    c.consumerSecret = QString::fromLatin1(kConsumerSecret);
    c.noteStoreTimeoutMs = 2000;
    c.usageTimeoutMs = 3000;
    c.userStoreTimeoutMs = 2000;
    return c;
}

std::shared_ptr<Evernote> SessionFixture::newSession(const NoteServiceConfig& config)
{
    auto s = std::make_shared<Evernote>();
    s->setConfig(config);
    s->setCredentials(credentials);
    s->setAlertPresenter(alerts);
    return s;
}

void SessionFixture::useWrongPassword()
{
    secrets->writeSecret(QString::fromLatin1(kUser), QStringLiteral("not-the-password"));
}

std::string SessionFixture::md5(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toStdString();
}

std::string SessionFixture::hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

std::string SessionFixture::enml(const std::string& text, const std::vector<std::string>& mediaHashes)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>" +
                    text + "\n";
    for (const auto& h : mediaHashes)
        s += "<en-media type=\"image/png\" hash=\"" + h + "\"/>";
    return s + "</en-note>";
}

edam::Note SessionFixture::cardNote(const std::string& title, const std::string& body, const std::string& notebookGuid)
{
    edam::Resource r;
    edam::Data d;
    d.__set_body(body);
    d.__set_bodyHash(md5(body));
    d.__set_size(static_cast<int32_t>(body.size()));
    r.__set_data(d);
    r.__set_mime("image/png");
    edam::ResourceAttributes attributes;
    attributes.__set_fileName("card_0.png");
    r.__set_attributes(attributes);

    edam::Note n;
    n.__set_title(title);
    n.__set_content(enml("NAME:" + title, {hex(md5(body))}));
    n.__set_resources({r});
    n.__set_tagNames({"Scanned"});
    if (!notebookGuid.empty()) n.__set_notebookGuid(notebookGuid);
    return n;
}
