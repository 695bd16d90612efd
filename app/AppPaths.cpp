#include "AppPaths.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex& pathMutex()
{
    static QMutex m;
    return m;
}
QString& overriddenDir()
{
    static QString dir;
    return dir;
}
}  // namespace

QString AppPaths::documentsDir()
{
    QString dir;
    {
        QMutexLocker lock(&pathMutex());
        dir = overriddenDir();
    }
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/vantrel");
        dir += QStringLiteral("/Documents");
    }
    QDir().mkpath(dir);
    return dir;
}

void AppPaths::setDocumentsDir(const QString& dir)
{
    QMutexLocker lock(&pathMutex());
    overriddenDir() = dir;
}

bool AppPaths::isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20) return false;
    }
    return true;
}

QString AppPaths::storeFilePath()
{
    return documentPath(QStringLiteral("cache.db"));
}

QString AppPaths::documentPath(const QString& name)
{
    if (!isPlainFileName(name)) return QString();
    return documentsDir() + u'/' + name;
}
