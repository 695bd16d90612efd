#include "PlatformServices.h"

#include <QSettings>

#include "CalendarsViewController.h"
#include "Clock.h"
#include "Common.h"
#include "ContactExporterFile.h"
#include "EventSourceIcal.h"
#include "MailComposerXdg.h"
#include "PhotoSourceQt.h"
#include "SocialClientGraph.h"
#include "UrlOpener.h"

void addDesktopServices(Platform& platform)
{
    platform.photos = std::make_shared<PhotoSourceQt>();
    // The calendars are the iCalendar files and folders named on the Calendars screen.
    platform.events = std::make_shared<EventSourceIcal>([] {
        return Common::instance()
            .settings()
            ->value(QLatin1String(CalendarsViewController::kCalendarPaths))
            .toStringList();
    });
    QSettings settings;
    platform.social = std::make_shared<SocialClientGraph>(
        SocialConfig::load(settings), platform.secrets,
        [urls = platform.urls](const QUrl& url) {
            if (urls) urls->openUrl(url);
        },
        [clock = platform.clock] { return clock ? clock->now().toUTC() : QDateTime::currentDateTimeUtc(); });
    if (!platform.mail) platform.mail = std::make_shared<MailComposerXdg>();
    if (!platform.contacts) platform.contacts = std::make_shared<ContactExporterFile>();
}
