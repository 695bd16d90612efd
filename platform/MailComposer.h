#pragma once

#include <QString>
#include <QStringList>

// A mail to be written in the user's mail program.
struct MailMessage {
    QString subject;
    QString body;
    QStringList attachments;   // paths of the files to attach
};

// Hands a mail to the user's mail program. The program never says whether the mail was sent.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // A mail program can be reached.
    virtual bool canSendMail() const = 0;
    // Starts composing; false when the mail program could not be started.
    virtual bool compose(const MailMessage& message) = 0;
};
