#pragma once

#include <memory>
#include <string>

#include "NoteServiceTransport.h"
#include "NoteStore.h"
#include "UserStore.h"
#include "notestore_constants.h"

// A generated service client together with the transport it talks over.
template <class Client>
struct ServiceConnection {
    ServiceTransport transport;
    std::unique_ptr<Client> client;
    std::string url;
    int timeoutMs = 0;

    static std::unique_ptr<ServiceConnection> open(const std::string& url, const std::string& userAgent, int timeoutMs,
                                                   const std::string& caBundle);
};

using UserStoreConnection = ServiceConnection<edam::UserStoreClient>;
using NoteStoreConnection = ServiceConnection<edam::NoteStoreClient>;

extern template struct ServiceConnection<edam::UserStoreClient>;
extern template struct ServiceConnection<edam::NoteStoreClient>;
