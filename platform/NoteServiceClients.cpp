#include "NoteServiceClients.h"

#include <thrift/protocol/TBinaryProtocol.h>

template <class Client>
std::unique_ptr<ServiceConnection<Client>> ServiceConnection<Client>::open(const std::string& url,
                                                                           const std::string& userAgent, int timeoutMs,
                                                                           const std::string& caBundle)
{
    auto c = std::make_unique<ServiceConnection>();
    c->transport = openServiceTransport(url, userAgent, timeoutMs, caBundle);
    c->client =
        std::make_unique<Client>(std::make_shared<apache::thrift::protocol::TBinaryProtocol>(c->transport.http));
    c->url = url;
    c->timeoutMs = timeoutMs;
    return c;
}

template struct ServiceConnection<edam::UserStoreClient>;
template struct ServiceConnection<edam::NoteStoreClient>;
