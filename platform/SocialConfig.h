#pragma once

#include <QProcessEnvironment>
#include <QString>

class QSettings;

// Where the social client logs in and sends requests, and the program's application id there.
struct SocialConfig {
    QString appId;
    QString authUrl = QStringLiteral("https://www.facebook.com/dialog/oauth");
    QString tokenUrl = QStringLiteral("https://graph.facebook.com/oauth/access_token");
    QString graphUrl = QStringLiteral("https://graph.facebook.com");
    int timeoutMs = 15000;

    // Keys "Social/appId", "Social/authUrl", "Social/tokenUrl", "Social/graphUrl",
    // "Social/timeoutMs"; the environment's VANTREL_SOCIAL_APP_ID wins over the setting.
    static SocialConfig load(const QSettings& settings,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // https, or http to a loopback address.
    static bool isAcceptableUrl(const QString& url);
};
