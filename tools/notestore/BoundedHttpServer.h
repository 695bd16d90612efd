#pragma once

#include <cstdint>
#include <memory>

#include <thrift/TProcessor.h>
#include <thrift/transport/TServerSocket.h>

namespace notestore {

// What one listener of the local service spends at most.
struct ServerLimits {
    // Connections served at once. A connection beyond it closes the one that has waited longest
    // for its request (idle or still sending); when every connection is busy it waits its turn.
    int maxConnections = 64;
    // A connection with no request for this long is closed.
    int idleTimeoutMs = 30000;
    // A request must arrive whole within this time from its first byte (else 408); an answer
    // must be taken by the client within it.
    int readTimeoutMs = 30000;
    // Largest body (a Thrift message): a note with a few card photos of a few MiB each fits.
    int maxMessageBytes = 32 << 20;
    int maxHeaderBytes = 16 << 10;
    // Elements of one Thrift list, set or map (a note holds at most 1,000 resources).
    int maxContainerElements = 10000;
    // Bodies above `smallBodyBytes` are held at once only up to this many bytes in all; a request
    // that finds no room within its read time-out is answered 503.
    int64_t bodyBudgetBytes = int64_t(64) << 20;
    int smallBodyBytes = 64 << 10;
};

// Thrift over HTTP/1.1: one POST per message, its body the message. Each accepted connection
// is served on its own thread, within `ServerLimits`. Refusals get an HTTP status: 400 bad
// request or message, 405 not POST, 408 too slow, 411 no Content-Length, 413 body too large,
// 431 header too large, 503 no room for the body.
class BoundedHttpServer {
public:
    BoundedHttpServer(std::shared_ptr<apache::thrift::TProcessor> processor,
                      std::shared_ptr<apache::thrift::transport::TServerSocket> socket, ServerLimits limits);
    ~BoundedHttpServer();
    BoundedHttpServer(const BoundedHttpServer&) = delete;
    BoundedHttpServer& operator=(const BoundedHttpServer&) = delete;

    void listen();  // throws when the socket cannot listen
    void serve();   // accepts until stop()
    void stop();    // closes the listener and every connection, and waits for their threads

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// The connection whose request is being processed on this thread (a fault may drop it).
std::shared_ptr<apache::thrift::transport::TTransport> currentConnection();

}  // namespace notestore
