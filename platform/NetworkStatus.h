#pragma once

// What the network offers now. "Wi-Fi" means a local link that is neither cellular nor metered.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    // The internet is reachable, over Wi-Fi or a mobile link.
    virtual bool isInternetReachable() const = 0;
    // A local Wi-Fi (or wired, unmetered) link is up.
    virtual bool isWifiReachable() const = 0;
};
