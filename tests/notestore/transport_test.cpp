// Endpoints, the request the client sends, and TLS checks that stay on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <thrift/transport/TTransportException.h>

#include "NoteServiceTransport.h"
#include "SessionFixture.h"

using apache::thrift::transport::TTransportException;

namespace {

TEST(ServiceEndpointTest, PlainHttpOnlyToLoopback)
{
    struct Case {
        const char* url;
        bool accepted;
        bool tls;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://www.example.com/edam/user", true, true, 443, "/edam/user"},
        {"https://10.1.2.3:8443/edam/note/s1", true, true, 8443, "/edam/note/s1"},
        {"http://127.0.0.1:4000/edam/user", true, false, 4000, "/edam/user"},
        {"http://127.8.9.10/edam/user", true, false, 80, "/edam/user"},
        {"http://localhost:81/x", true, false, 81, "/x"},
        {"http://[::1]:8080/edam/user", true, false, 8080, "/edam/user"},
        {"http://www.example.com/edam/user", false, false, 0, ""},
        {"http://127.0.0.1.example.com/edam/user", false, false, 0, ""},
        {"http://10.0.0.1/edam/user", false, false, 0, ""},
        {"ftp://127.0.0.1/edam/user", false, false, 0, ""},
        {"https://user:pw@www.example.com/edam/user", false, false, 0, ""},
        {"not a url", false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        if (!c.accepted) {
            EXPECT_THROW(ServiceEndpoint::parse(c.url), TTransportException);
            continue;
        }
        const ServiceEndpoint e = ServiceEndpoint::parse(c.url);
        EXPECT_EQ(e.tls, c.tls);
        EXPECT_EQ(e.port, c.port);
        EXPECT_EQ(e.path, c.path);
    }
}

TEST(NoteServiceConfigTest, NothingSecretIsBuiltIn)
{
    QTemporaryDir dir;
    QSettings empty(dir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    const auto c = NoteServiceConfig::load(empty, QProcessEnvironment());
    EXPECT_TRUE(c.consumerKey.isEmpty());
    EXPECT_TRUE(c.consumerSecret.isEmpty());
    EXPECT_TRUE(c.userStoreUrl.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(c.userStoreUrl.endsWith(QStringLiteral("/edam/user")));
    EXPECT_EQ(c.noteStoreTimeoutMs, 15000);
    EXPECT_EQ(c.usageTimeoutMs, 30000);

    QSettings settings(dir.filePath(QStringLiteral("vantrel.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("NoteService/host"), QStringLiteral("notes.example.org"));
    settings.setValue(QStringLiteral("NoteService/noteStoreTimeoutMs"), 1500);
    QProcessEnvironment env;
    env.insert(QStringLiteral("VANTREL_CONSUMER_KEY"), QStringLiteral("k"));
    env.insert(QStringLiteral("VANTREL_CONSUMER_SECRET"), QStringLiteral("s"));
    const auto d = NoteServiceConfig::load(settings, env);
    EXPECT_EQ(d.userStoreUrl, QStringLiteral("https://notes.example.org/edam/user"));
    EXPECT_EQ(d.noteStoreTimeoutMs, 1500);
    EXPECT_EQ(d.consumerKey, QStringLiteral("k"));
    EXPECT_EQ(d.consumerSecret, QStringLiteral("s"));
}

using TransportTest = SessionFixture;

// Accepts one connection on loopback and keeps what the client sent.
struct OneShotListener {
    int fd = -1;
    int port = 0;
    std::string received;
    std::thread thread;

    OneShotListener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 1);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread = std::thread([this] {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            for (int i = 0; i < 64 && received.find("checkVersion") == std::string::npos; ++i) {
                const ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                received.append(buf, static_cast<size_t>(n));
            }
            ::close(c);
        });
    }
    std::string wait()
    {
        thread.join();
        return received;
    }
    ~OneShotListener()
    {
        ::shutdown(fd, SHUT_RDWR);
        if (thread.joinable()) thread.join();
        ::close(fd);
    }
};

TEST_F(TransportTest, RequestIsOnePostWithOurUserAgent)
{
    OneShotListener listener;
    session = newSession(configFor("http://127.0.0.1:" + std::to_string(listener.port) + "/edam/user"));
    EXPECT_THROW(session->connectCheck(), TTransportException);
    const std::string r = listener.wait();
    EXPECT_EQ(r.rfind("POST /edam/user HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("Content-Type: application/x-thrift\r\n"), std::string::npos);
    EXPECT_NE(r.find("User-Agent: " + session->userAgent() + "\r\n"), std::string::npos);
    EXPECT_EQ(r.find("Thrift/"), std::string::npos);
}

TEST_F(TransportTest, PlainHttpToAnotherHostIsNeverTried)
{
    session = newSession(configFor("http://192.0.2.1/edam/user"));
    EXPECT_THROW(session->connectCheck(), TTransportException);
}

// Test certificates made with the openssl command.
class TlsFixture : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        ca = dir.filePath(QStringLiteral("ca.pem"));
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             path("ca.key"), "-out", ca, "-days", "2", "-subj", "/CN=Vantrel Test CA"});
        issue("good", "127.0.0.1", "subjectAltName=IP:127.0.0.1");
        issue("wrongname", "other.example", "subjectAltName=DNS:other.example");
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             path("self.key"), "-out", path("self.pem"), "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"});
    }

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    void run(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("openssl"), args);
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    void issue(const QString& name, const QString& cn, const QString& san)
    {
        QFile ext(path("ext.cnf"));
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ext.write((san + QLatin1Char('\n')).toUtf8());
        ext.close();
        run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             dir.filePath(name + ".key"), "-out", dir.filePath(name + ".csr"), "-subj", "/CN=" + cn});
        run({"x509", "-req", "-in", dir.filePath(name + ".csr"), "-CA", ca, "-CAkey", path("ca.key"), "-CAcreateserial",
             "-out", dir.filePath(name + ".pem"), "-days", "2", "-extfile", path("ext.cnf")});
    }

    std::unique_ptr<notestore::NoteStoreServer> tlsServer(const QString& name)
    {
        notestore::NoteStoreServer::Options o;
        o.certFile = dir.filePath(name + ".pem").toStdString();
        o.keyFile = dir.filePath(name + ".key").toStdString();
        auto s = std::make_unique<notestore::NoteStoreServer>(o);
        s->addAccount(kUser, kPassword);
        s->start();
        return s;
    }

    NoteServiceConfig trusting(const std::string& url, const QString& caFile)
    {
        auto c = configFor(url);
        c.caBundle = caFile;
        return c;
    }

    QTemporaryDir dir;
    QString ca;
};

TEST_F(TlsFixture, TrustedCertificateForTheHostIsAccepted)
{
    auto s = tlsServer(QStringLiteral("good"));
    ASSERT_EQ(s->userStoreUrl().rfind("https://", 0), 0u);
    session = newSession(trusting(s->userStoreUrl(), ca));
    EXPECT_TRUE(session->connectCheck());
    EXPECT_EQ(session->noteStoreUri().rfind("https://", 0), 0u);
    EXPECT_TRUE(session->listNotebooks().has_value());
}

TEST_F(TlsFixture, WrongNameAndUntrustedCertificatesAreRefused)
{
    struct Case {
        const char* server;
        bool useTestCa;
        const char* reason;
    };
    const Case cases[] = {
        {"wrongname", true, "authorize peer"},         // signed by the trusted CA, issued for another name
        {"self", true, "certificate verify failed"},   // not signed by a trusted CA
        {"good", false, "certificate verify failed"},  // the system's trust anchors do not know the test CA
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        auto s = tlsServer(QString::fromLatin1(c.server));
        auto config = c.useTestCa ? trusting(s->userStoreUrl(), ca) : configFor(s->userStoreUrl());
        session = newSession(config);
        try {
            session->connectCheck();
            ADD_FAILURE() << "connected";
        } catch (const TTransportException& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_FALSE(session->hasAuthToken());
        EXPECT_EQ(s->callCount("checkVersion"), 0);
        EXPECT_EQ(s->callCount("authenticate"), 0);
    }
}

}  // namespace
