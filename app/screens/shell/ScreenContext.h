#pragma once

#include "Platform.h"

class AppDelegate;
class Common;
class NavigationStack;
class ScreenRegistry;

// What every screen is given: the state object, the platform services, the registry of
// screens and the application delegate.
class ScreenContext {
public:
    ScreenContext(Common& common, Platform platform, ScreenRegistry& registry)
        : common_(common), platform_(std::move(platform)), registry_(registry)
    {
    }
    Common& common() const { return common_; }
    const Platform& platform() const { return platform_; }
    ScreenRegistry& registry() const { return registry_; }
    AppDelegate* delegate() const { return delegate_; }
    void setDelegate(AppDelegate* delegate) { delegate_ = delegate; }

private:
    Common& common_;
    Platform platform_;
    ScreenRegistry& registry_;
    AppDelegate* delegate_ = nullptr;
};
