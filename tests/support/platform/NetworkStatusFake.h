#pragma once

#include <atomic>

#include "NetworkStatus.h"

// Network status set by a test.
class NetworkStatusFake : public NetworkStatus {
public:
    enum class Link { None, Mobile, Wifi };
    explicit NetworkStatusFake(Link link = Link::Wifi) : link_(link) {}
    void setLink(Link link) { link_ = link; }
    bool isInternetReachable() const override { return link_ != Link::None; }
    bool isWifiReachable() const override { return link_ == Link::Wifi; }

private:
    std::atomic<Link> link_;
};
