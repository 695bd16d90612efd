#include "NoteServiceTransport.h"

#include <csignal>
#include <mutex>

#include <QHostAddress>
#include <QString>
#include <QUrl>

#include <thrift/transport/THttpClient.h>
#include <thrift/transport/TSSLSocket.h>
#include <thrift/transport/TSocket.h>
#include <thrift/transport/TTransportException.h>

using apache::thrift::transport::DefaultClientAccessManager;
using apache::thrift::transport::THttpClient;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TSSLSocketFactory;
using apache::thrift::transport::TTransport;
using apache::thrift::transport::TTransportException;

namespace {

// THttpClient with our user agent; each message opens its own connection.
class PostPerConnectionClient : public THttpClient {
public:
    PostPerConnectionClient(std::shared_ptr<TTransport> socket, std::string host, std::string path,
                            std::string userAgent)
        : THttpClient(std::move(socket), std::move(host), std::move(path)), userAgent_(std::move(userAgent))
    {
    }

    void flush() override
    {
        resetConsumedMessageSize();
        uint8_t* body = nullptr;
        uint32_t length = 0;
        writeBuffer_.getBuffer(&body, &length);

        std::string header = "POST " + path_ + " HTTP/1.1\r\n";
        header += "Host: " + host_ + "\r\n";
        header += "Content-Type: application/x-thrift\r\n";
        header += "Content-Length: " + std::to_string(length) + "\r\n";
        header += "Accept: application/x-thrift\r\n";
        header += "User-Agent: " + userAgent_ + "\r\n";
        header += "Connection: close\r\n\r\n";

        if (transport_->isOpen()) transport_->close();
        // Forget whatever is left of an earlier answer.
        readBuffer_.resetBuffer();
        httpPos_ = 0;
        httpBufLen_ = 0;
        readHeaders_ = true;
        chunked_ = false;
        chunkedDone_ = false;
        chunkSize_ = 0;
        contentLength_ = 0;

        transport_->open();
        transport_->write(reinterpret_cast<const uint8_t*>(header.data()), static_cast<uint32_t>(header.size()));
        transport_->write(body, length);
        transport_->flush();
        writeBuffer_.resetBuffer();
    }

    void open() override {}  // connections are opened per message

    bool isOpen() const override { return true; }

private:
    std::string userAgent_;
};

}  // namespace

bool ServiceEndpoint::isLoopbackHost(const std::string& host)
{
    if (host == "localhost") return true;
    QHostAddress address;
    return address.setAddress(QString::fromStdString(host)) && address.isLoopback();
}

ServiceEndpoint ServiceEndpoint::parse(const std::string& url)
{
    const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
    ServiceEndpoint e;
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty())
        throw TTransportException(TTransportException::BAD_ARGS, "malformed service URL");
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        e.tls = true;
    else if (scheme != QLatin1String("http"))
        throw TTransportException(TTransportException::BAD_ARGS, "service URL must be https");
    e.host = u.host().toStdString();
    if (!e.tls && !isLoopbackHost(e.host))
        throw TTransportException(TTransportException::BAD_ARGS, "plain http is allowed only to a loopback address");
    e.port = u.port(e.tls ? 443 : 80);
    QByteArray path = u.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty()) path = "/";
    if (u.hasQuery()) path += "?" + u.query(QUrl::FullyEncoded).toUtf8();
    e.path = path.toStdString();
    return e;
}

ServiceTransport openServiceTransport(const std::string& url, const std::string& userAgent, int timeoutMs,
                                      const std::string& caBundle)
{
    // A peer that closes first must give an error on write, not end the process.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    const ServiceEndpoint e = ServiceEndpoint::parse(url);
    ServiceTransport t;
    std::shared_ptr<TSocket> socket;
    if (e.tls) {
        t.tlsFactory = std::make_shared<TSSLSocketFactory>();
        t.tlsFactory->authenticate(true);
        t.tlsFactory->access(std::make_shared<DefaultClientAccessManager>());
        t.tlsFactory->loadTrustedCertificates(caBundle.c_str());
        socket = t.tlsFactory->createSocket(e.host, e.port);
    } else {
        socket = std::make_shared<TSocket>(e.host, e.port);
    }
    socket->setConnTimeout(timeoutMs);
    socket->setRecvTimeout(timeoutMs);
    socket->setSendTimeout(timeoutMs);
    const bool defaultPort = e.port == (e.tls ? 443 : 80);
    const std::string hostHeader = defaultPort ? e.host : e.host + ":" + std::to_string(e.port);
    t.http = std::make_shared<PostPerConnectionClient>(socket, hostHeader, e.path, userAgent);
    return t;
}
