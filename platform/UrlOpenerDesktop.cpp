#include "UrlOpenerDesktop.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

bool UrlOpenerDesktop::canOpenScheme(const QString& scheme) const
{
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("file"))
        return true;
    // Ask the desktop's MIME database for a handler of x-scheme-handler/<scheme>.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(3000)) return false;
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool UrlOpenerDesktop::openUrl(const QUrl& url)
{
    return url.isValid() && QDesktopServices::openUrl(url);
}
