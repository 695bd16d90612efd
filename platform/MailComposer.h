#pragma once

#include <QString>
#include <QStringList>

// Hands a message to the user's mail program. The program never says whether the mail was
// sent.
class MailComposer {
public:
    struct Mail {
        QString subject;
        QString body;
        QStringList attachments;  // file paths
    };
    virtual ~MailComposer() = default;
    // A mail program can be reached.
    virtual bool isAvailable() const = 0;
    // Starts composing; false when the mail program could not be started.
    virtual bool compose(const Mail& mail) = 0;
};
