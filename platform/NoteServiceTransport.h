#pragma once

#include <memory>
#include <string>

#include <thrift/transport/TTransport.h>

namespace apache::thrift::transport {
class TSSLSocketFactory;
}

struct NoteServiceConfig;

// One HTTP(S) endpoint of the note service. https: certificate chain and host name are always
// checked against the configured trust anchors; http: only to a loopback address.
struct ServiceEndpoint {
    bool tls = false;
    std::string host;
    int port = 0;
    std::string path;

    // Throws TTransportException (BAD_ARGS) for a malformed URL, another scheme, or plain
    // http to a host that is not a loopback address.
    static ServiceEndpoint parse(const std::string& url);
    static bool isLoopbackHost(const std::string& host);
};

// An open HTTP transport to one endpoint plus what keeps it alive. Every message is one
// POST on a fresh connection, so an unread late answer can never be taken for the next one.
struct ServiceTransport {
    std::shared_ptr<apache::thrift::transport::TSSLSocketFactory> tlsFactory;
    std::shared_ptr<apache::thrift::transport::TTransport> http;
};

ServiceTransport openServiceTransport(const std::string& url, const std::string& userAgent, int timeoutMs,
                                      const std::string& caBundle);
