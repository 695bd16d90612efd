#include "BoundedHttpServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <thrift/TConfiguration.h>
#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TSocket.h>
#include <thrift/transport/TTransportException.h>

using apache::thrift::TConfiguration;
using apache::thrift::TProcessor;
using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TMemoryBuffer;
using apache::thrift::transport::TServerSocket;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace notestore {

namespace {

using Clock = std::chrono::steady_clock;

thread_local std::shared_ptr<TTransport> tCurrent;

// Ends the request with this status; the connection is closed after the answer.
struct HttpError {
    int status;
};

// The connection went away or was closed by the server; nothing is answered.
struct Hangup {};

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Internal Server Error";
    }
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

struct Request {
    std::string method;
    std::optional<int64_t> contentLength;
    bool chunked = false;
    bool close = false;
};

// Parses the request line and header fields (without the blank line that ends them).
Request parseHead(std::string_view head, int64_t maxBody)
{
    Request r;
    size_t lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const size_t s1 = requestLine.find(' ');
    const size_t s2 = s1 == std::string_view::npos ? s1 : requestLine.find(' ', s1 + 1);
    if (s2 == std::string_view::npos || requestLine.find(' ', s2 + 1) != std::string_view::npos) throw HttpError{400};
    r.method = std::string(requestLine.substr(0, s1));
    const std::string_view target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    const std::string_view version = requestLine.substr(s2 + 1);
    if (!isToken(r.method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0")) throw HttpError{400};
    bool keepAlive = version == "HTTP/1.1";
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? lineEnd : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) throw HttpError{400};
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "Content-Length")) {
            // Digits only; a length above the cap is refused before a byte of the body is read.
            if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                throw HttpError{400};
            int64_t length = 0;
            if (value.size() > 18 ||
                std::from_chars(value.data(), value.data() + value.size(), length).ec != std::errc())
                length = INT64_MAX;
            if (r.contentLength && *r.contentLength != length) throw HttpError{400};
            r.contentLength = length;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            r.chunked = true;
        } else if (equalsNoCase(name, "Connection")) {
            if (equalsNoCase(value, "close"))
                keepAlive = false;
            else if (equalsNoCase(value, "keep-alive"))
                keepAlive = true;
        }
    }
    r.close = !keepAlive;
    if (r.method != "POST") throw HttpError{405};
    if (r.chunked || !r.contentLength) throw HttpError{411};
    if (*r.contentLength > maxBody) throw HttpError{413};
    return r;
}

struct Connection {
    std::shared_ptr<TSocket> socket;
    std::thread thread;
    bool busy = false;     // a whole request is being processed or answered
    bool evicted = false;  // closed to make room for a newer connection
    bool done = false;
    Clock::time_point waitingSince = Clock::now();
};

}  // namespace

struct BoundedHttpServer::Shared {
    std::shared_ptr<TProcessor> processor;
    std::shared_ptr<TServerSocket> socket;
    ServerLimits limits;
    std::shared_ptr<TConfiguration> config;

    std::mutex mutex;
    std::condition_variable changed;  // a connection ended, body budget came free, or stopping
    std::list<std::shared_ptr<Connection>> connections;
    int64_t budgetUsed = 0;
    bool stopping = false;
};

namespace {

using Shared = BoundedHttpServer::Shared;

// Reads from one connection against deadlines.
class Reader {
public:
    explicit Reader(TSocket& socket) : socket_(socket) {}

    std::string pending;  // read, not yet consumed

    // Appends what arrives before `deadline`; false at the end of the stream.
    bool fill(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw TTransportException(TTransportException::TIMED_OUT, "deadline");
        socket_.setRecvTimeout(static_cast<int>(left));
        uint8_t chunk[16384];
        const uint32_t got = socket_.read(chunk, sizeof chunk);
        if (got == 0) return false;
        pending.append(reinterpret_cast<const char*>(chunk), got);
        return true;
    }

private:
    TSocket& socket_;
};

void writeAnswer(TSocket& socket, int status, const std::string& contentType, const std::string& body, bool close)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
    if (status == 405) head += "Allow: POST\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    if (close) head += "Connection: close\r\n";
    head += "\r\n";
    socket.write(reinterpret_cast<const uint8_t*>(head.data()), static_cast<uint32_t>(head.size()));
    if (!body.empty()) socket.write(reinterpret_cast<const uint8_t*>(body.data()), static_cast<uint32_t>(body.size()));
    socket.flush();
}

// Answers a refusal and closes gently: what the client still sends is read and dropped for a
// moment, so that the answer is not lost to a reset.
void refuse(TSocket& socket, Reader& reader, int status, int readTimeoutMs)
{
    try {
        writeAnswer(socket, status, "text/plain", std::string(reasonPhrase(status)) + "\n", true);
        ::shutdown(socket.getSocketFD(), SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(std::min(readTimeoutMs, 1000));
        size_t dropped = 0;
        reader.pending.clear();
        while (dropped < (1u << 20) && reader.fill(until)) {
            dropped += reader.pending.size();
            reader.pending.clear();
        }
    } catch (const std::exception&) {
    }
}

// Room for a body above the small size, shared by the connections of one listener.
class BodyBudget {
public:
    BodyBudget(Shared& s, int64_t bytes, Clock::time_point deadline) : s_(s)
    {
        if (bytes <= s.limits.smallBodyBytes) return;
        std::unique_lock lock(s.mutex);
        const bool room = s.changed.wait_until(lock, deadline, [&] {
            return s.stopping || s.budgetUsed == 0 || s.budgetUsed + bytes <= s.limits.bodyBudgetBytes;
        });
        if (s.stopping) throw Hangup{};
        if (!room) throw HttpError{503};
        s.budgetUsed += bytes;
        held_ = bytes;
    }
    ~BodyBudget()
    {
        if (held_ == 0) return;
        {
            std::lock_guard lock(s_.mutex);
            s_.budgetUsed -= held_;
        }
        s_.changed.notify_all();
    }
    BodyBudget(const BodyBudget&) = delete;
    BodyBudget& operator=(const BodyBudget&) = delete;

private:
    Shared& s_;
    int64_t held_ = 0;
};

// Runs one Thrift message through the processor, within the size limits; gives the reply.
std::string process(Shared& s, std::string& body)
{
    const auto size = static_cast<int32_t>(body.size());
    auto in = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(body.data()), static_cast<uint32_t>(size),
                                              TMemoryBuffer::OBSERVE, s.config);
    in->updateKnownMessageSize(size);
    auto out = std::make_shared<TMemoryBuffer>();
    // No string or container can be longer than the message that declares it.
    auto input = std::make_shared<TBinaryProtocol>(
        in, std::max(size, 1), std::max(std::min(size, s.limits.maxContainerElements), 1), false, true);
    auto output = std::make_shared<TBinaryProtocol>(out);
    try {
        if (!s.processor->process(input, output, nullptr)) throw HttpError{400};
    } catch (const TProtocolException&) {
        throw HttpError{400};
    } catch (const TTransportException&) {
        throw HttpError{400};
    }
    return out->getBufferAsString();
}

// Serves requests on one connection until it closes, fails, idles out or is evicted.
void serveConnection(Shared& s, const std::shared_ptr<Connection>& c)
{
    TSocket& socket = *c->socket;
    const ServerLimits& limits = s.limits;
    Reader reader(socket);
    tCurrent = c->socket;
    bool inRequest = false;
    try {
        socket.setSendTimeout(limits.readTimeoutMs);
        for (;;) {
            inRequest = false;
            if (reader.pending.empty() && !reader.fill(Clock::now() + std::chrono::milliseconds(limits.idleTimeoutMs)))
                break;
            inRequest = true;
            const auto deadline = Clock::now() + std::chrono::milliseconds(limits.readTimeoutMs);
            size_t headEnd;
            while ((headEnd = reader.pending.find("\r\n\r\n")) == std::string::npos) {
                if (reader.pending.size() > static_cast<size_t>(limits.maxHeaderBytes)) throw HttpError{431};
                if (!reader.fill(deadline)) throw HttpError{400};
            }
            if (headEnd + 4 > static_cast<size_t>(limits.maxHeaderBytes)) throw HttpError{431};
            const Request request =
                parseHead(std::string_view(reader.pending).substr(0, headEnd), limits.maxMessageBytes);
            reader.pending.erase(0, headEnd + 4);

            const auto length = static_cast<size_t>(*request.contentLength);
            BodyBudget budget(s, static_cast<int64_t>(length), deadline);
            std::string body;
            body.reserve(length);
            for (;;) {
                const size_t take = std::min(length - body.size(), reader.pending.size());
                body.append(reader.pending, 0, take);
                reader.pending.erase(0, take);
                if (body.size() == length) break;
                if (!reader.fill(deadline)) throw HttpError{400};  // the client ended the message early
            }
            {
                std::lock_guard lock(s.mutex);
                if (c->evicted || s.stopping) throw Hangup{};
                c->busy = true;
            }
            const std::string reply = process(s, body);
            body = std::string();
            writeAnswer(socket, 200, "application/x-thrift", reply, request.close);
            {
                std::lock_guard lock(s.mutex);
                c->busy = false;
                c->waitingSince = Clock::now();
            }
            if (request.close) break;
        }
    } catch (const HttpError& e) {
        refuse(socket, reader, e.status, limits.readTimeoutMs);
    } catch (const TTransportException& e) {
        // Too slow inside a request: say so. Idle, closed, evicted or stopping: just close.
        if (inRequest && e.getType() == TTransportException::TIMED_OUT)
            refuse(socket, reader, 408, limits.readTimeoutMs);
    } catch (const Hangup&) {
    } catch (const std::exception&) {
        refuse(socket, reader, 500, limits.readTimeoutMs);
    }
    try {
        socket.close();
    } catch (const std::exception&) {
    }
    tCurrent.reset();
    {
        std::lock_guard lock(s.mutex);
        c->done = true;
    }
    s.changed.notify_all();
}

// Joins the threads of finished connections and forgets them; callers hold `s.mutex`.
void reap(Shared& s)
{
    for (auto it = s.connections.begin(); it != s.connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = s.connections.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

BoundedHttpServer::BoundedHttpServer(std::shared_ptr<TProcessor> processor, std::shared_ptr<TServerSocket> socket,
                                     ServerLimits limits)
    : shared_(std::make_shared<Shared>())
{
    shared_->processor = std::move(processor);
    shared_->socket = std::move(socket);
    shared_->limits = limits;
    shared_->config = std::make_shared<TConfiguration>();
    shared_->config->setMaxMessageSize(limits.maxMessageBytes);
}

BoundedHttpServer::~BoundedHttpServer()
{
    stop();
}

void BoundedHttpServer::listen()
{
    shared_->socket->listen();
}

void BoundedHttpServer::serve()
{
    Shared& s = *shared_;
    for (;;) {
        std::shared_ptr<TTransport> accepted;
        try {
            accepted = s.socket->accept();
        } catch (const TTransportException& e) {
            std::lock_guard lock(s.mutex);
            if (s.stopping) break;
            if (e.getType() != TTransportException::INTERRUPTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));  // out of descriptors, say
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->socket = std::dynamic_pointer_cast<TSocket>(accepted);
        std::unique_lock lock(s.mutex);
        reap(s);
        // At the cap, the connection that has waited longest for its request makes room.
        while (!s.stopping && static_cast<int>(s.connections.size()) >= s.limits.maxConnections) {
            std::shared_ptr<Connection> oldest;
            for (const auto& other : s.connections)
                if (!other->busy && !other->evicted && !other->done &&
                    (!oldest || other->waitingSince < oldest->waitingSince))
                    oldest = other;
            if (oldest) {
                oldest->evicted = true;
                ::shutdown(oldest->socket->getSocketFD(), SHUT_RDWR);
            }
            s.changed.wait(lock);
            reap(s);
        }
        if (s.stopping || !c->socket) {
            lock.unlock();
            accepted->close();
            if (s.stopping) break;
            continue;
        }
        s.connections.push_back(c);
        c->thread = std::thread([&s, c] { serveConnection(s, c); });
    }
    s.socket->close();
    // Stopping: every connection has been shut down; wait for their threads.
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
        return std::all_of(s.connections.begin(), s.connections.end(), [](const auto& c) { return c->done; });
    });
    reap(s);
}

void BoundedHttpServer::stop()
{
    Shared& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopping) return;
        s.stopping = true;
        for (const auto& c : s.connections)
            ::shutdown(c->socket->getSocketFD(), SHUT_RDWR);
    }
    s.changed.notify_all();
    s.socket->interrupt();
}

std::shared_ptr<TTransport> currentConnection()
{
    return tCurrent;
}

}  // namespace notestore
