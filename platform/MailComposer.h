#pragma once

#include <QString>
#include <QStringList>

// Hands a message to the user's mail program.
class MailComposer {
public:
    struct Mail {
        QString subject;
        QString body;
        QStringList attachments;  // file paths
    };
    virtual ~MailComposer() = default;
    virtual bool isAvailable() const = 0;
    virtual bool compose(const Mail& mail) = 0;
};
