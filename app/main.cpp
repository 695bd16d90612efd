// The desktop program.
#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "AlertPresenterWidgets.h"
#include "AppDelegate.h"
#include "AppPaths.h"
#include "AppWindow.h"
#include "ClockSystem.h"
#include "Common.h"
#include "Evernote.h"
#include "NcafDrivers.h"
#include "NetworkStatusQt.h"
#include "NoteServiceConfig.h"
#include "PlatformServices.h"
#include "RecognizerEngine.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreKeychain.h"
#include "ServiceCall.h"
#include "UrlOpenerDesktop.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("vantrel"));
    QApplication::setApplicationName(QStringLiteral("vantrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));

    // The session's endpoint and keys come from the settings file and the environment.
    {
        QSettings settings;
        Evernote::sharedInstance().setConfig(NoteServiceConfig::load(settings));
    }
    Common& common = Common::instance();  // the card table, and every stored card

    auto alerts = std::make_shared<AlertPresenterWidgets>();
    Platform platform;
    platform.clock = std::make_shared<ClockSystem>();
    platform.network = std::make_shared<NetworkStatusQt>();
    platform.secrets = std::make_shared<SecretStoreKeychain>();
    platform.alerts = alerts;
    platform.urls = std::make_shared<UrlOpenerDesktop>();
    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(home);
    platform.recognizer = std::make_shared<RecognizerEngine>(home, QString::fromUtf8(ncafResourceDir()));
    addDesktopServices(platform);

    ScreenRegistry registry;
    registerAllScreens(registry);
    ScreenContext context(common, platform, registry);
    AppDelegate delegate(context);
    delegate.didFinishLaunching(false);
    alerts->setWindow(delegate.window());
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
    });
    delegate.window()->show();

    const int status = QApplication::exec();
    ServiceCall::waitForIdle(20000);
    common.waitForSync();
    return status;
}
