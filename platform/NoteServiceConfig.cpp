#include "NoteServiceConfig.h"

#include <QSettings>

namespace {

int positiveInt(const QSettings& s, const char* key, int fallback)
{
    bool ok = false;
    const int v = s.value(QLatin1String(key)).toInt(&ok);
    return ok && v > 0 ? v : fallback;
}

}  // namespace

QString NoteServiceConfig::userStoreUrlForHost(const QString& host)
{
    return QStringLiteral("https://") + host + QLatin1String(kUserStorePath);
}

NoteServiceConfig NoteServiceConfig::load(const QSettings& settings, const QProcessEnvironment& env)
{
    NoteServiceConfig c;
    const QString host = settings.value(QStringLiteral("NoteService/host"), QLatin1String(kDefaultHost)).toString();
    c.userStoreUrl = settings.value(QStringLiteral("NoteService/userStoreUrl"), userStoreUrlForHost(host)).toString();
    c.consumerKey = settings.value(QStringLiteral("NoteService/consumerKey")).toString();
    c.consumerSecret = settings.value(QStringLiteral("NoteService/consumerSecret")).toString();
    c.noteStoreTimeoutMs = positiveInt(settings, "NoteService/noteStoreTimeoutMs", c.noteStoreTimeoutMs);
    c.usageTimeoutMs = positiveInt(settings, "NoteService/usageTimeoutMs", c.usageTimeoutMs);
    c.userStoreTimeoutMs = positiveInt(settings, "NoteService/userStoreTimeoutMs", c.userStoreTimeoutMs);

    if (env.contains(QStringLiteral("VANTREL_NOTE_SERVICE_URL")))
        c.userStoreUrl = env.value(QStringLiteral("VANTREL_NOTE_SERVICE_URL"));
    if (env.contains(QStringLiteral("VANTREL_CONSUMER_KEY")))
        c.consumerKey = env.value(QStringLiteral("VANTREL_CONSUMER_KEY"));
    if (env.contains(QStringLiteral("VANTREL_CONSUMER_SECRET")))
        c.consumerSecret = env.value(QStringLiteral("VANTREL_CONSUMER_SECRET"));
    return c;
}
