#include "SocialConfig.h"

#include <QSettings>
#include <QUrl>

#include "NoteServiceTransport.h"

SocialConfig SocialConfig::load(const QSettings& settings, const QProcessEnvironment& env)
{
    SocialConfig c;
    c.appId = settings.value(QStringLiteral("Social/appId")).toString();
    c.authUrl = settings.value(QStringLiteral("Social/authUrl"), c.authUrl).toString();
    c.tokenUrl = settings.value(QStringLiteral("Social/tokenUrl"), c.tokenUrl).toString();
    c.graphUrl = settings.value(QStringLiteral("Social/graphUrl"), c.graphUrl).toString();
    bool ok = false;
    const int t = settings.value(QStringLiteral("Social/timeoutMs")).toInt(&ok);
    if (ok && t > 0) c.timeoutMs = t;
    if (env.contains(QStringLiteral("VANTREL_SOCIAL_APP_ID")))
        c.appId = env.value(QStringLiteral("VANTREL_SOCIAL_APP_ID"));
    return c;
}

bool SocialConfig::isAcceptableUrl(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty()) return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && ServiceEndpoint::isLoopbackHost(u.host().toStdString());
}
