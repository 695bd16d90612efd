#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "MailComposer.h"

// The desktop's mail program through xdg-email, started with an argument list (never a
// shell). Attachments are copied under their base names into a private temporary folder,
// so the recipient sees no local path.
class MailComposerXdg : public MailComposer {
public:
    static constexpr const char* kProgram = "xdg-email";

    bool isAvailable() const override;
    bool compose(const Mail& mail) override;

    // The program and the arguments for a mail whose attachments are already in place.
    static QStringList arguments(const Mail& mail, const QStringList& attachmentCopies);
    // Copies the attachments into folder under their base names (a clash gets a number);
    // the paths of the copies, or an empty list when one could not be copied.
    static std::optional<QStringList> copyAttachments(const QStringList& files, const QString& folder);
};
