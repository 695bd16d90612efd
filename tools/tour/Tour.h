#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "AlertPresenterWidgets.h"
#include "AppDelegate.h"
#include "ClockFake.h"
#include "Common.h"
#include "NavigationStack.h"
#include "NetworkStatusFake.h"
#include "NoteStoreServer.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreMemory.h"
#include "UrlOpenerRecorder.h"
#include "ViewController.h"

// Opens screens over fixture data in the program's window at a fixed size and writes a
// picture of each: OUTDIR/<name>-<lang>-<width>x<height>[@2x].png.
class Tour {
public:
    static constexpr const char* kUser = "tour";
    static constexpr const char* kPassword = "tour-pw-4h8s";

    Tour(QString outDir, bool japanese, QSize size, int scale);
    ~Tour();

    ScreenContext& context() { return *context_; }
    Common& common() { return *common_; }
    AppDelegate& delegate() { return *delegate_; }
    NavigationStack& navigation() { return *delegate_->navigation(); }
    notestore::NoteStoreServer& server() { return *server_; }
    ClockFake& clock() { return *clock_; }
    NetworkStatusFake& network() { return *network_; }
    QString documentsDir() const;
    bool japanese() const { return japanese_; }

    // A screen by class name as the root of the window (false when that screen is not built).
    ViewController* showRoot(const QString& className, const QVariantMap& args = {});
    ViewController* push(const QString& className, const QVariantMap& args = {});
    // Lets pending work (up to idleMs) and painting finish.
    void settle(int ms = 60, int idleMs = 10000);
    // Writes the window, with any dialog over it, as a picture; with waitForWork false, work
    // still running (a run held mid-way) is not waited for.
    void shot(const QString& name, bool waitForWork = true);
    // Closes every dialog left open (alerts, modal screens).
    void closeDialogs();
    int shots() const { return shots_; }

private:
    QString outDir_;
    bool japanese_;
    QSize size_;
    int scale_;
    int shots_ = 0;
    QTemporaryDir temp_;
    std::unique_ptr<notestore::NoteStoreServer> server_;
    std::shared_ptr<Evernote> session_;
    std::unique_ptr<Common> common_;
    std::shared_ptr<ClockFake> clock_;
    std::shared_ptr<NetworkStatusFake> network_;
    std::shared_ptr<AlertPresenterWidgets> alerts_;
    std::unique_ptr<ScreenRegistry> registry_;
    std::unique_ptr<ScreenContext> context_;
    std::unique_ptr<AppDelegate> delegate_;
};

// Each area's screens.
void tourShell(Tour& tour);
void tourAccount(Tour& tour);
void tourHome(Tour& tour);
void tourCards(Tour& tour);
void tourPhotos(Tour& tour);
void tourEditor(Tour& tour);
void tourCalendar(Tour& tour);
void tourBulk(Tour& tour);
