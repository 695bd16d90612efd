#pragma once

#include "NetworkStatus.h"

// Network status from the system's network-information backend. Without a backend the
// network is taken as reachable over an unmetered link.
class NetworkStatusQt : public NetworkStatus {
public:
    NetworkStatusQt();
    bool isInternetReachable() const override;
    bool isWifiReachable() const override;
};
