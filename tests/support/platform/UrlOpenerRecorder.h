#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>
#include <mutex>
#include <vector>

#include "UrlOpener.h"

// Keeps every URL opened, for tests; schemes without a handler can be named, and a test may
// follow each URL (for example a login page's redirect).
class UrlOpenerRecorder : public UrlOpener {
public:
    bool canOpenScheme(const QString& scheme) const override
    {
        std::lock_guard lock(mutex_);
        return !unhandled_.contains(scheme);
    }
    bool openUrl(const QUrl& url) override
    {
        std::function<void(const QUrl&)> follow;
        {
            std::lock_guard lock(mutex_);
            urls_.push_back(url);
            follow = follow_;
        }
        if (follow) follow(url);
        return true;
    }
    void setUnhandledSchemes(const QStringList& schemes)
    {
        std::lock_guard lock(mutex_);
        unhandled_ = schemes;
    }
    void setFollower(std::function<void(const QUrl&)> follow)
    {
        std::lock_guard lock(mutex_);
        follow_ = std::move(follow);
    }
    std::vector<QUrl> urls() const
    {
        std::lock_guard lock(mutex_);
        return urls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<QUrl> urls_;
    QStringList unhandled_;
    std::function<void(const QUrl&)> follow_;
};
