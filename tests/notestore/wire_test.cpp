// The standalone local service on the wire: what a hostile or broken client sends is refused
// with an HTTP status, connections and memory stay bounded, and a sound call is still answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "NoteServiceClients.h"
#include "SessionFixture.h"

namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;
namespace thrift = apache::thrift::protocol;

constexpr int kMaxConnections = 8;
constexpr int kTimeoutMs = 300;  // idle and read time-outs of the server under test
constexpr int kClientWaitSeconds = 10;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps shadow memory and a quarantine of freed blocks (limited below).
constexpr long kResidentGrowthBoundKiB = 96 * 1024;
#else
constexpr long kResidentGrowthBoundKiB = 48 * 1024;
#endif

// A raw loopback connection; every wait on it is bounded.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const timeval wait{kClientWaitSeconds, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }

    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    void endSending() { ::shutdown(fd_, SHUT_WR); }

    // Reads until the server closes the connection. The answer's HTTP status, 0 when it closed
    // without one, -1 when it kept the connection open for the whole wait.
    int answer()
    {
        std::string got;
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                if (got.size() < 4096) got.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
            break;  // closed, or reset
        }
        if (got.size() < 12 || got.compare(0, 9, "HTTP/1.1 ") != 0) return 0;
        return std::stoi(got.substr(9, 3));
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string post(const std::string& body, const std::string& headers = "")
{
    return "POST /edam/user HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-thrift\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// A checkVersion call whose argument fields are written by `fields`; a message that is not
// `complete` ends right after them.
std::string checkVersionMessage(const std::function<void(TBinaryProtocol&)>& fields, bool complete = true)
{
    auto buffer = std::make_shared<TMemoryBuffer>();
    TBinaryProtocol p(buffer);
    p.writeMessageBegin("checkVersion", thrift::T_CALL, 1);
    p.writeStructBegin("checkVersion_args");
    fields(p);
    if (complete) {
        p.writeFieldStop();
        p.writeStructEnd();
        p.writeMessageEnd();
    }
    return buffer->getBufferAsString();
}

const std::string kSoundCall = checkVersionMessage([](TBinaryProtocol& p) {
    p.writeFieldBegin("clientName", thrift::T_STRING, 1);
    p.writeString(std::string("wire test"));
    p.writeFieldEnd();
});

// 31 bytes that declare a client name of 2^31-1 bytes.
const std::string kHugeString = checkVersionMessage(
    [](TBinaryProtocol& p) {
        p.writeFieldBegin("clientName", thrift::T_STRING, 1);
        p.writeI32(INT32_MAX);
    },
    false);

// An unknown field holding a list that declares 2^31-1 elements.
const std::string kHugeList = checkVersionMessage(
    [](TBinaryProtocol& p) {
        p.writeFieldBegin("extra", thrift::T_LIST, 9);
        p.writeListBegin(thrift::T_I32, INT32_MAX);
    },
    false);

class WireTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureCoreApplication(); }

    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("quarantine_size_mb=16"));
        server.setProcessEnvironment(env);
#endif
        const QString timeout = QString::number(kTimeoutMs);
        const QString first =
            startServiceProcess(server,
                                {QStringLiteral("--user"), QStringLiteral("bob"), QStringLiteral("--max-connections"),
                                 QString::number(kMaxConnections), QStringLiteral("--idle-timeout-ms"), timeout,
                                 QStringLiteral("--read-timeout-ms"), timeout},
                                "bob-Pw-93kd\n");
        ASSERT_TRUE(first.startsWith(QStringLiteral("userstore http://127.0.0.1:"))) << first.toStdString();
        url = first.mid(10).toStdString();
        port = first.section(QLatin1Char(':'), 2).section(QLatin1Char('/'), 0, 0).toInt();
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        server.terminate();
        ASSERT_TRUE(server.waitForFinished(30000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 0);
    }

    // checkVersion through the program's own client code.
    bool versionAnswered(const std::string& clientName = "wire test")
    {
        try {
            auto c = UserStoreConnection::open(url, "vantrel-wire-test", kClientWaitSeconds * 1000, "");
            return c->client->checkVersion(clientName, 1, 21);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
    }

    // A figure of the server's /proc status in KiB ("VmHWM", "VmRSS").
    long serverMemoryKiB(const char* field)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(server.processId()));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(QByteArray(field) + ':'))
                return line.mid(static_cast<qsizetype>(std::strlen(field)) + 1).trimmed().split(' ').front().toLong();
        return -1;
    }

    QProcess server;
    std::string url;
    int port = 0;
};

TEST_F(WireTest, RefusesWhatIsNotOneSoundPostWithAnHttpStatus)
{
    struct Case {
        const char* name;
        std::string request;
        bool endSending;  // the client sends nothing more but still reads
        int status;       // 0: closed without an answer
    };
    const std::string half = kSoundCall.substr(0, kSoundCall.size() / 2);
    const std::vector<Case> cases = {
        {"GET", "GET /edam/user HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false, 405},
        {"PUT with a body", "PUT /edam/user HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false, 405},
        {"no Content-Length", "POST /edam/user HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", false, 411},
        {"chunked body", "POST /edam/user HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
         411},
        {"Content-Length 2^31-1 with 20 bytes",
         "POST /edam/user HTTP/1.1\r\nContent-Length: 2147483647\r\n\r\n" + std::string(20, 'x'), false, 413},
        {"Content-Length one above 32 MiB", "POST /edam/user HTTP/1.1\r\nContent-Length: 33554433\r\n\r\n", false, 413},
        {"Content-Length beyond 64 bits", "POST /edam/user HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         false, 413},
        {"Content-Length 12abc", "POST /edam/user HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n", false, 400},
        {"two Content-Lengths", "POST /edam/user HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
         false, 400},
        {"garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15), false, 400},
        {"header of 20,000 bytes",
         "POST /edam/user HTTP/1.1\r\nX-Fill: " + std::string(20000, 'a') + "\r\nContent-Length: 0\r\n\r\n", false,
         431},
        {"body not Thrift", post("hello, this is not a message"), false, 400},
        {"Thrift string of 2^31-1 bytes in 31", post(kHugeString), false, 400},
        {"Thrift list of 2^31-1 elements", post(kHugeList), false, 400},
        {"message cut in half", post(half), false, 400},
        {"body ends before its length", post(kSoundCall).substr(0, post(kSoundCall).size() - 5), true, 400},
        {"body still coming at the read time-out", post(kSoundCall).substr(0, post(kSoundCall).size() - 5), false, 408},
        {"header still coming at the read time-out", "POST /edam/user HTTP/1.1\r\nHost: 127.", false, 408},
        {"nothing sent within the idle time-out", "", false, 0},
        {"sound call", post(kSoundCall), false, 200},
    };
    EXPECT_EQ(kHugeString.size(), 31u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection raw(port);
        ASSERT_TRUE(raw.connected());
        ASSERT_TRUE(raw.send(c.request));
        if (c.endSending) raw.endSending();
        EXPECT_EQ(raw.answer(), c.status);
    }
    EXPECT_TRUE(versionAnswered());
}

TEST_F(WireTest, HeldAndSlowConnectionsBeyondTheCapDoNotShutOutACall)
{
    // 200 connections, many times the cap: silent ones, half headers, half bodies, and one that
    // declares 2 GiB and sends 20 bytes.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 200; ++i) {
        auto raw = std::make_unique<RawConnection>(port);
        ASSERT_TRUE(raw->connected()) << i;
        switch (i % 4) {
        case 0:
            break;
        case 1:
            ASSERT_TRUE(raw->send("POST /edam/user HTTP/1.1\r\nHost: 12"));
            break;
        case 2:
            ASSERT_TRUE(raw->send(post(kSoundCall).substr(0, 150)));
            break;
        case 3:
            ASSERT_TRUE(
                raw->send("POST /edam/user HTTP/1.1\r\nContent-Length: 2147483647\r\n\r\n" + std::string(20, 'x')));
            break;
        }
        held.push_back(std::move(raw));
    }
    EXPECT_TRUE(versionAnswered());

    // None of them is kept: each is refused, timed out or closed to make room.
    for (size_t i = 0; i < held.size(); ++i) {
        const int status = held[i]->answer();
        EXPECT_NE(status, -1) << "connection " << i << " still open";
        if (status != 0) {
            EXPECT_EQ(status, i % 4 == 3 ? 413 : 408) << i;
        }
    }
    EXPECT_TRUE(versionAnswered());
}

TEST_F(WireTest, ResidentMemoryStaysBoundedUnderHugeDeclarationsAndAJournalFlood)
{
    ASSERT_TRUE(versionAnswered());
    const long baseline = serverMemoryKiB("VmHWM");
    ASSERT_GT(baseline, 0);

    // Three 31-byte messages declaring 2 GiB strings at once, a huge list, a huge body length.
    {
        std::vector<std::unique_ptr<RawConnection>> at;
        for (int i = 0; i < 3; ++i) {
            at.push_back(std::make_unique<RawConnection>(port));
            ASSERT_TRUE(at.back()->send(post(kHugeString)));
        }
        for (auto& raw : at)
            EXPECT_EQ(raw->answer(), 400);
        RawConnection list(port);
        ASSERT_TRUE(list.send(post(kHugeList)));
        EXPECT_EQ(list.answer(), 400);
        RawConnection length(port);
        ASSERT_TRUE(
            length.send("POST /edam/user HTTP/1.1\r\nContent-Length: 2147483647\r\n\r\n" + std::string(20, 'x')));
        EXPECT_EQ(length.answer(), 413);
    }

    // A journal flood without signing in: 20 calls with a 4 MiB client name each.
    const std::string name(4 << 20, 'n');
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(versionAnswered(name)) << i;

    const long peak = serverMemoryKiB("VmHWM");
    const long resident = serverMemoryKiB("VmRSS");
    RecordProperty("baseline_kib", std::to_string(baseline));
    RecordProperty("peak_kib", std::to_string(peak));
    RecordProperty("resident_kib", std::to_string(resident));
    std::cout << "server memory: baseline peak " << baseline << " KiB, after the attacks peak " << peak
              << " KiB, resident " << resident << " KiB\n";
    EXPECT_LT(peak - baseline, kResidentGrowthBoundKiB);
    EXPECT_LT(resident - baseline, kResidentGrowthBoundKiB);
    EXPECT_TRUE(versionAnswered());
}

// Large bodies share a budget: one that finds no room while another is processed is refused
// at its read time-out, and small calls pass meanwhile.
TEST(BodyBudgetTest, ALargeBodyFindingNoRoomIsAnswered503)
{
    notestore::NoteStoreServer::Options options;
    options.limits.bodyBudgetBytes = 1 << 20;
    options.limits.smallBodyBytes = 1 << 10;
    options.limits.readTimeoutMs = kTimeoutMs;
    notestore::NoteStoreServer server(options);
    server.start();
    const std::string url = server.userStoreUrl();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    notestore::Fault slow;
    slow.kind = notestore::FaultKind::Slow;
    slow.delayMs = 60000;  // held until the server stops
    server.injectFault("checkVersion", slow);

    const std::string large = post(checkVersionMessage([](TBinaryProtocol& p) {
        p.writeFieldBegin("clientName", thrift::T_STRING, 1);
        p.writeString(std::string(600 << 10, 'n'));
        p.writeFieldEnd();
    }));
    RawConnection held(port);
    ASSERT_TRUE(held.send(large));
    for (int i = 0; i < 2000 && server.callCount("checkVersion") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.callCount("checkVersion"), 1);

    RawConnection refused(port);
    ASSERT_TRUE(refused.send(large));
    EXPECT_EQ(refused.answer(), 503);
    RawConnection small(port);
    ASSERT_TRUE(small.send(post(kSoundCall)));
    EXPECT_EQ(small.answer(), 200);
    server.stop();
}

}  // namespace
