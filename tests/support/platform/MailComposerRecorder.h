#pragma once

#include <mutex>
#include <vector>

#include "MailComposer.h"

// Keeps every mail handed over, for tests.
class MailComposerRecorder : public MailComposer {
public:
    explicit MailComposerRecorder(bool available = true) : available_(available) {}
    void setAvailable(bool available)
    {
        std::lock_guard lock(mutex_);
        available_ = available;
    }
    bool isAvailable() const override
    {
        std::lock_guard lock(mutex_);
        return available_;
    }
    bool compose(const Mail& message) override
    {
        std::lock_guard lock(mutex_);
        if (!available_) return false;
        mails_.push_back(message);
        return true;
    }
    std::vector<Mail> mails() const
    {
        std::lock_guard lock(mutex_);
        return mails_;
    }

private:
    mutable std::mutex mutex_;
    bool available_;
    std::vector<Mail> mails_;
};
