#include "MailComposerXdg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr const char* kFolderPrefix = "vantrel-mail-";

// Folders of earlier mails: kept for a day so the mail program can read them, then removed.
void removeOldFolders()
{
    const QDir temp(QDir::tempPath());
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo& info :
         temp.entryInfoList({QLatin1String(kFolderPrefix) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || info.ownerId() != ::getuid()) continue;
        if (info.lastModified().toUTC() < limit) QDir(info.absoluteFilePath()).removeRecursively();
    }
}

QString safeBaseName(const QString& path, int n)
{
    QString base = QFileInfo(path).fileName();
    if (base.isEmpty() || base.startsWith(u'.') || base.startsWith(u'-'))
        base = QStringLiteral("photo%1").arg(n) + base;
    return base;
}

}  // namespace

bool MailComposerXdg::isAvailable() const
{
    return !QStandardPaths::findExecutable(QLatin1String(kProgram)).isEmpty();
}

QStringList MailComposerXdg::arguments(const Mail& message, const QStringList& attachmentCopies)
{
    QStringList args{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject, QStringLiteral("--body"),
                     message.body};
    for (const QString& path : attachmentCopies)
        args << QStringLiteral("--attach") << path;
    return args;
}

std::optional<QStringList> MailComposerXdg::copyAttachments(const QStringList& files, const QString& folder)
{
    QStringList copies;
    int n = 0;
    for (const QString& file : files) {
        const QString base = safeBaseName(file, ++n);
        QString target = folder + u'/' + base;
        for (int k = 2; QFile::exists(target); ++k)
            target = folder + u'/' + QStringLiteral("%1-%2").arg(k).arg(base);
        if (!QFile::copy(file, target)) return std::nullopt;
        copies.append(target);
    }
    return copies;
}

bool MailComposerXdg::compose(const Mail& message)
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(kProgram));
    if (program.isEmpty()) return false;
    removeOldFolders();
    QStringList copies;
    if (!message.attachments.isEmpty()) {
        QTemporaryDir folder(QDir::tempPath() + u'/' + QLatin1String(kFolderPrefix) + QStringLiteral("XXXXXX"));
        if (!folder.isValid()) return false;
        const auto copied = copyAttachments(message.attachments, folder.path());
        if (!copied) return false;
        copies = *copied;
        folder.setAutoRemove(false);  // the mail program reads the files after we return
    }
    return QProcess::startDetached(program, arguments(message, copies));
}
