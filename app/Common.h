#pragma once

#include <QDateTime>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "EvNote.h"
#include "Notifications.h"
#include "SyncToast.h"
#include "UserDefaults.h"

class AlertPresenter;
class Clock;
class Credentials;
class Evernote;
class NetworkStatus;
namespace edam {
class EDAMUserException;
class EDAMSystemException;
class EDAMNotFoundException;
}

// The application state: the card list, the flags, queries over the cards, the start of a
// synchronisation, and the standard alerts.
class Common : public QVToastButtonDelegate {
public:
    static constexpr const char* kWifiSyncOnly = "WIFI_SYNC_ONLY";
    static constexpr const char* kNotebookName = "NOTEBOOK_NAME";
    static constexpr const char* kLastSync = "LAST_SYNC";
    static constexpr const char* kOcrLang = "OCR_LANG";

    static Common& instance();
    // Makes this object the one that instance() answers (start-up or a test); null restores it.
    static void setInstance(Common* common);

    Common();
    ~Common() override;
    Common(const Common&) = delete;
    Common& operator=(const Common&) = delete;

    // Wiring by start-up (or a test). Without a session the shared one is used.
    void setSession(std::shared_ptr<Evernote> session);
    void setNetworkStatus(std::shared_ptr<NetworkStatus> status);
    void setAlertPresenter(std::shared_ptr<AlertPresenter> alerts);
    // The signed-in user; nobody is signed in without it or with an empty name.
    void setCredentials(std::shared_ptr<Credentials> credentials);
    QString userName() const;
    // User defaults in this file (INI); the platform's own place when empty.
    void setSettingsFile(const QString& path);
    // Preferred languages, first one first; the system's when unset.
    void setPreferredLanguages(const std::optional<QStringList>& languages);
    void setToast(SyncToast* toast);
    // The synchronisation body; the real one by default.
    void setSyncBody(std::function<void()> body);

    Evernote& session() const;
    // The user defaults, with the defaults registered for this run.
    std::unique_ptr<UserDefaults> settings() const;
    void registerDefaults(const QVariantMap& defaults);
    // The time of day; the system's unless a clock is set.
    void setClock(std::shared_ptr<Clock> clock);
    QDateTime now() const;

    void loadLocalNotes();
    QList<EvNotePtr> localNotes() const;
    void setLocalNotes(const QList<EvNotePtr>& notes);

    bool syncOn() const { return syncOn_.load(); }
    void setSyncOn(bool on) { syncOn_.store(on); }
    bool menuOn() const { return menuOn_.load(); }
    void setMenuOn(bool on) { menuOn_.store(on); }
    bool seqOcrRunning() const { return seqOcrRunning_.load(); }
    void setSeqOcrRunning(bool on) { seqOcrRunning_.store(on); }
    // Set at every end of a synchronisation run.
    bool firstSyncDone() const { return firstSyncDone_.load(); }
    void setFirstSyncDone(bool on) { firstSyncDone_.store(on); }
    std::optional<QDateTime> lastSyncTime() const;
    void setLastSyncTime(const std::optional<QDateTime>& time);

    // Queries: new lists in card-list order.
    QList<EvNotePtr> notesScheduleSearchList(const QDateTime& from, const QDateTime& to) const;
    QList<EvNotePtr> favoritedNotes() const;
    QList<EvNotePtr> OCRedNotes() const;
    QList<EvNotePtr> notesWithTag(const QString& name) const;
    QList<EvNotePtr> notesWithWord(const QString& word) const;
    int countNeedOCR() const;
    QStringList getExistTagNames() const;

    // Synchronisation start.
    bool canSync() const;
    // Starts the synchronisation thread when canSync. While one runs, a request makes it run
    // once more after the current run; two runs never overlap. Answers whether a run follows.
    bool syncEvernote();
    void syncNow();
    // Waits for a started synchronisation thread to end.
    void waitForSync();
    // The body of one synchronisation run.
    void threadLoop();
    // Merges one card into the card list and the store, uploading it when toCloud.
    bool addNote(const EvNotePtr& card, bool toCloud);
    // The user's deletion: locally and on the service.
    void deleteNote(const EvNotePtr& card);
    // Runs change on cards of the list while no merge runs (worker threads only: a merge may
    // hold the lock through its upload).
    void withCardsLocked(const std::function<void()>& change);

    bool isNetworkAvailable() const;
    bool isWifiAvailable() const;

    // Both answer whether the store took the deletion.
    bool clearSearchHistory();
    bool clearCache();
    // Every card of the list and of the store, with their photo files and thumbnails.
    void clearLocalCards();
    bool isNotebookExist(const QString& name);

    // Toast and texts.
    void showToast();
    bool QVToastButtonShouldHide(const SyncToast& toast) override;
    bool isJpLocale() const;
    static QString getStrMonth(int month);

    // Standard alerts; any thread.
    void showNetworkErr();
    void showUserException(const edam::EDAMUserException& e);
    void showSysException(const edam::EDAMSystemException& e);
    void showNotFoundException(const edam::EDAMNotFoundException& e);
    void showTException(const std::exception& e);
    void showException(const std::exception& e);
    void showTransportException(const std::exception& e);
    // The Japanese message of a user or system exception's error code.
    static QString jpMessageForErrorCode(int code);
    // Sorts a caught exception into the alerts above.
    void showAnyException(std::exception_ptr e);

private:
    std::shared_ptr<NetworkStatus> network() const;
    void showError(const QString& jpMessage, const QString& enMessage);
    template <class Pred>
    QList<EvNotePtr> filtered(Pred pred) const;

    mutable std::mutex listMutex_;
    QList<EvNotePtr> localNotes_;
    // One merge at a time: held by a merge (with its upload) and by the sync's own passes
    // over the cards, so the cards of the list change on one thread at a time.
    std::mutex mergeMutex_;

    std::atomic<bool> syncOn_{false};
    std::atomic<bool> menuOn_{false};
    std::atomic<bool> seqOcrRunning_{false};
    std::atomic<bool> firstSyncDone_{false};

    mutable std::mutex stateMutex_;
    std::optional<QDateTime> lastSyncTime_;
    std::shared_ptr<Evernote> session_;
    std::shared_ptr<NetworkStatus> network_;
    std::shared_ptr<AlertPresenter> alerts_;
    std::shared_ptr<Credentials> credentials_;
    QString settingsFile_;
    QVariantMap registeredDefaults_;
    std::shared_ptr<Clock> clock_;
    std::optional<QStringList> languages_;
    SyncToast* toast_ = nullptr;
    std::function<void()> syncBody_;

    void runSyncLoop();
    // addNote without its notification.
    bool mergeNote(const EvNotePtr& card, bool toCloud);

    std::mutex threadMutex_;
    std::condition_variable threadIdle_;
    bool syncRunning_ = false;
    bool syncPending_ = false;
    std::thread syncThread_;
};
