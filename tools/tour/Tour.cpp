#include "Tour.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTest>

#include "AppPaths.h"
#include "AppWindow.h"
#include "Evernote.h"
#include "PhotoSourceFake.h"
#include "ServiceCall.h"

Tour::Tour(QString outDir, bool japanese, QSize size, int scale)
    : outDir_(std::move(outDir)), japanese_(japanese), size_(size), scale_(scale)
{
    AppPaths::setDocumentsDir(temp_.path() + QStringLiteral("/Documents"));
    QDir().mkpath(documentsDir());

    server_ = std::make_unique<notestore::NoteStoreServer>();
    server_->addAccount(kUser, kPassword);
    server_->addNotebook(kUser, "Cards");
    server_->start();
    NoteServiceConfig config;
    config.userStoreUrl = QString::fromStdString(server_->userStoreUrl());
    config.consumerKey = QStringLiteral("tour-key");
    config.consumerSecret = QStringLiteral("tour-secret");
    session_ = std::make_shared<Evernote>();
    session_->setConfig(config);

    common_ = std::make_unique<Common>();
    Common::setInstance(common_.get());
    common_->setSettingsFile(temp_.path() + QStringLiteral("/settings.ini"));
    common_->setSession(session_);
    common_->setPreferredLanguages(QStringList{japanese ? QStringLiteral("ja-JP") : QStringLiteral("en-US")});
    common_->settings()->setValue(QString::fromLatin1(AppDelegate::kBootRecord), true);

    clock_ = std::make_shared<ClockFake>(QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC));
    network_ = std::make_shared<NetworkStatusFake>();
    alerts_ = std::make_shared<AlertPresenterWidgets>();
    Platform platform;
    platform.clock = clock_;
    platform.network = network_;
    platform.secrets = std::make_shared<SecretStoreMemory>();
    platform.alerts = alerts_;
    platform.urls = std::make_shared<UrlOpenerRecorder>();
    platform.photos = std::make_shared<PhotoSourceFake>();  // no camera
    registry_ = std::make_unique<ScreenRegistry>();
    registerAllScreens(*registry_);
    context_ = std::make_unique<ScreenContext>(*common_, platform, *registry_);
    delegate_ = std::make_unique<AppDelegate>(*context_);
    delegate_->didFinishLaunching(false);
    alerts_->setWindow(delegate_->window());
    delegate_->window()->resize(size_);
    delegate_->window()->show();
    settle();
}

Tour::~Tour()
{
    closeDialogs();
    ServiceCall::waitForIdle(10000);
    common_->waitForSync();
    delegate_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context_.reset();
    Common::setInstance(nullptr);
    common_.reset();
    server_->stop();
    AppPaths::setDocumentsDir(QString());
}

QString Tour::documentsDir() const
{
    return temp_.path() + QStringLiteral("/Documents");
}

ViewController* Tour::showRoot(const QString& className, const QVariantMap& args)
{
    closeDialogs();
    ViewController* screen = registry_->make(className, *context_, args);
    if (!screen) return nullptr;
    delegate_->setRootScreen(screen);
    settle();
    return screen;
}

ViewController* Tour::push(const QString& className, const QVariantMap& args)
{
    ViewController* screen = registry_->make(className, *context_, args);
    if (!screen) return nullptr;
    navigation().push(screen);
    settle();
    return screen;
}

void Tour::settle(int ms, int idleMs)
{
    if (idleMs > 0) ServiceCall::waitForIdle(idleMs);
    QTest::qWait(ms);
}

void Tour::shot(const QString& name, bool waitForWork)
{
    settle(60, waitForWork ? 10000 : 0);
    QWidget* window = delegate_->window();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        const QPixmap over = dialog->grab();
        const QSize logical = over.deviceIndependentSize().toSize();
        const QPoint at((window->width() - logical.width()) / 2, (window->height() - logical.height()) / 3);
        painter.fillRect(window->rect(), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, over);
    }
    painter.end();
    const QString file = QStringLiteral("%1/%2-%3-%4x%5%6.png")
                             .arg(outDir_, name, japanese_ ? QStringLiteral("ja") : QStringLiteral("en"))
                             .arg(size_.width())
                             .arg(size_.height())
                             .arg(scale_ > 1 ? QStringLiteral("@%1x").arg(scale_) : QString());
    if (picture.save(file))
        ++shots_;
    else
        qWarning("Could not write %s", qPrintable(file));
}

void Tour::closeDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    }
    QTest::qWait(20);
}
