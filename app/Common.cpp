#include "Common.h"

#include <QLocale>
#include <QMetaObject>
#include <QThread>

#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "AlertPresenter.h"
#include "Clock.h"
#include "Credentials.h"
#include "DaoEvNote.h"
#include "DaoSearchHistory.h"
#include "Evernote.h"
#include "NetworkStatus.h"
#include "NetworkStatusQt.h"
#include "NoteServiceClients.h"

namespace {
std::mutex gInstanceMutex;
Common* gInstance = nullptr;
}  // namespace

Common& Common::instance()
{
    std::lock_guard lock(gInstanceMutex);
    if (gInstance) return *gInstance;
    static Common* common = new Common;  // never freed
    return *common;
}

void Common::setInstance(Common* common)
{
    std::lock_guard lock(gInstanceMutex);
    gInstance = common;
}

Common::Common()
{
    DaoEvNote::create();
    loadLocalNotes();
    EvNote::setPhotoDownloader([](EvNote& card) { card.loadPhotosFromEverNote(); });
}

Common::~Common()
{
    waitForSync();
}

void Common::setSession(std::shared_ptr<Evernote> session)
{
    std::lock_guard lock(stateMutex_);
    session_ = std::move(session);
}

void Common::setNetworkStatus(std::shared_ptr<NetworkStatus> status)
{
    std::lock_guard lock(stateMutex_);
    network_ = std::move(status);
}

void Common::setAlertPresenter(std::shared_ptr<AlertPresenter> alerts)
{
    std::lock_guard lock(stateMutex_);
    alerts_ = std::move(alerts);
}

void Common::setCredentials(std::shared_ptr<Credentials> credentials)
{
    std::lock_guard lock(stateMutex_);
    credentials_ = std::move(credentials);
}

QString Common::userName() const
{
    std::shared_ptr<Credentials> credentials;
    {
        std::lock_guard lock(stateMutex_);
        credentials = credentials_;
    }
    return credentials ? credentials->userName() : QString();
}

void Common::setSettingsFile(const QString& path)
{
    std::lock_guard lock(stateMutex_);
    settingsFile_ = path;
}

void Common::setPreferredLanguages(const std::optional<QStringList>& languages)
{
    std::lock_guard lock(stateMutex_);
    languages_ = languages;
}

void Common::setToast(SyncToast* toast)
{
    std::lock_guard lock(stateMutex_);
    toast_ = toast;
    if (toast) toast->setDelegate(this);
}

void Common::setSyncBody(std::function<void()> body)
{
    std::lock_guard lock(stateMutex_);
    syncBody_ = std::move(body);
}

Evernote& Common::session() const
{
    std::lock_guard lock(stateMutex_);
    return session_ ? *session_ : Evernote::sharedInstance();
}

std::unique_ptr<UserDefaults> Common::settings() const
{
    std::lock_guard lock(stateMutex_);
    auto store = settingsFile_.isEmpty() ? std::make_unique<QSettings>()
                                         : std::make_unique<QSettings>(settingsFile_, QSettings::IniFormat);
    return std::make_unique<UserDefaults>(std::move(store), registeredDefaults_);
}

void Common::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(stateMutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        registeredDefaults_.insert(it.key(), it.value());
}

void Common::setClock(std::shared_ptr<Clock> clock)
{
    std::lock_guard lock(stateMutex_);
    clock_ = std::move(clock);
}

QDateTime Common::now() const
{
    std::shared_ptr<Clock> clock;
    {
        std::lock_guard lock(stateMutex_);
        clock = clock_;
    }
    return clock ? clock->now() : QDateTime::currentDateTimeUtc();
}

void Common::loadLocalNotes()
{
    QList<EvNotePtr> notes;
    for (const EvNote& card : DaoEvNote::notes())
        notes.append(std::make_shared<EvNote>(card));
    setLocalNotes(notes);
}

QList<EvNotePtr> Common::localNotes() const
{
    std::lock_guard lock(listMutex_);
    return localNotes_;
}

void Common::setLocalNotes(const QList<EvNotePtr>& notes)
{
    std::lock_guard lock(listMutex_);
    localNotes_ = notes;
}

std::optional<QDateTime> Common::lastSyncTime() const
{
    std::lock_guard lock(stateMutex_);
    return lastSyncTime_;
}

void Common::setLastSyncTime(const std::optional<QDateTime>& time)
{
    std::lock_guard lock(stateMutex_);
    lastSyncTime_ = time;
}

template <class Pred>
QList<EvNotePtr> Common::filtered(Pred pred) const
{
    QList<EvNotePtr> out;
    for (const EvNotePtr& card : localNotes()) {
        if (pred(*card)) out.append(card);
    }
    return out;
}

QList<EvNotePtr> Common::notesScheduleSearchList(const QDateTime& from, const QDateTime& to) const
{
    return filtered(
        [&](const EvNote& c) { return c.createdDate().isValid() && c.createdDate() > from && c.createdDate() < to; });
}

QList<EvNotePtr> Common::favoritedNotes() const
{
    return filtered([](const EvNote& c) { return c.isFavorited(); });
}

QList<EvNotePtr> Common::OCRedNotes() const
{
    return filtered([](const EvNote& c) { return c.isOCRed() || c.isSeqORCed(); });
}

QList<EvNotePtr> Common::notesWithTag(const QString& name) const
{
    return filtered([&](const EvNote& c) { return c.hasTag(name); });
}

QList<EvNotePtr> Common::notesWithWord(const QString& word) const
{
    return filtered([&](const EvNote& c) { return c.hasWordInContents(word); });
}

int Common::countNeedOCR() const
{
    return int(filtered([](const EvNote& c) { return !c.isOCRed() && !c.isSeqORCed(); }).size());
}

QStringList Common::getExistTagNames() const
{
    QStringList names;
    for (const EvNotePtr& card : localNotes()) {
        if (!card->tags()) continue;
        for (const QString& tag : *card->tags()) {
            if (!names.contains(tag)) names.append(tag);
        }
    }
    return names;
}

bool Common::canSync() const
{
    if (!isNetworkAvailable()) return false;
    const auto s = settings();
    if (s->value(kWifiSyncOnly, false).toBool() && !isWifiAvailable()) return false;
    return !s->value(kNotebookName).toString().isEmpty();
}

bool Common::syncEvernote()
{
    if (!canSync()) return false;
    std::lock_guard lock(threadMutex_);
    if (syncRunning_) {
        syncPending_ = true;
        return true;
    }
    if (syncThread_.joinable()) syncThread_.join();  // a finished run
    syncRunning_ = true;
    syncThread_ = std::thread([this] { runSyncLoop(); });
    return true;
}

void Common::runSyncLoop()
{
    for (;;) {
        std::function<void()> body;
        {
            std::lock_guard lock(stateMutex_);
            body = syncBody_;
        }
        if (body)
            body();
        else
            threadLoop();
        std::lock_guard lock(threadMutex_);
        if (!syncPending_) {
            syncRunning_ = false;
            threadIdle_.notify_all();
            return;
        }
        syncPending_ = false;
    }
}

void Common::waitForSync()
{
    std::thread finished;
    {
        std::unique_lock lock(threadMutex_);
        threadIdle_.wait(lock, [this] { return !syncRunning_; });
        finished = std::move(syncThread_);
    }
    if (finished.joinable()) finished.join();
}

void Common::syncNow()
{
    if (isNetworkAvailable())
        syncEvernote();
    else
        showNetworkErr();
}

std::shared_ptr<NetworkStatus> Common::network() const
{
    {
        std::lock_guard lock(stateMutex_);
        if (network_) return network_;
    }
    static const std::shared_ptr<NetworkStatus> system = std::make_shared<NetworkStatusQt>();
    return system;
}

bool Common::isNetworkAvailable() const
{
    return network()->isInternetReachable();
}

bool Common::isWifiAvailable() const
{
    return network()->isWifiReachable();
}

bool Common::clearSearchHistory()
{
    return DaoSearchHistory().deleteHistory();
}

bool Common::clearCache()
{
    for (const EvNotePtr& card : localNotes()) {
        const int count = card->getImageCount();
        for (int i = 0; i < count; ++i)
            card->delCachedImageAtIndex(i);
    }
    return DaoEvNote::deleteCache();
}

void Common::clearLocalCards()
{
    QList<EvNotePtr> cards;
    {
        std::lock_guard merge(mergeMutex_);
        {
            std::lock_guard lock(listMutex_);
            cards.swap(localNotes_);
        }
        for (const EvNotePtr& card : cards) {
            for (int i = card->getImageCount() - 1; i >= 0; --i)
                card->delCachedImageAtIndex(i);  // the photo file too
        }
        DaoEvNote::deleteCache();
    }
    emit Notifications::instance().notesDidUpdate(EvNotePtr());
}

bool Common::isNotebookExist(const QString& name)
{
    Evernote& s = session();
    try {
        const auto notebooks = s.listNotebooks();
        if (!notebooks) return false;
        const std::string wanted = name.toStdString();
        for (const edam::Notebook& nb : *notebooks) {
            if (nb.__isset.name && nb.name == wanted) return true;
        }
        return false;
    } catch (const edam::EDAMUserException& e) {
        if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) s.logout();
        return false;
    } catch (...) {
        return false;
    }
}

void Common::showToast()
{
    SyncToast* toast;
    {
        std::lock_guard lock(stateMutex_);
        toast = toast_;
    }
    if (!toast) return;
    const QString text =
        isJpLocale() ? QStringLiteral("Evernoteと同期中...") : QStringLiteral("Synchronizing with Evernote");
    QMetaObject::invokeMethod(
        toast, [toast, text] { toast->setText(text); }, Qt::QueuedConnection);
}

bool Common::QVToastButtonShouldHide(const SyncToast&)
{
    return !syncOn();
}

bool Common::isJpLocale() const
{
    QStringList languages;
    {
        std::lock_guard lock(stateMutex_);
        languages = languages_ ? *languages_ : QLocale::system().uiLanguages();
    }
    if (languages.isEmpty()) return false;
    const QString first = languages.first();
    return first == QLatin1String("ja") || first.startsWith(QLatin1String("ja-")) ||
           first.startsWith(QLatin1String("ja_"));
}

QString Common::getStrMonth(int month)
{
    static const char* const names[] = {"  January",   "  February", "  March",    "  April",
                                        "  May",       "  June",     "  July",     "  August",
                                        "  September", "  Octomber", "  November", "  December"};
    if (month < 1 || month > 12) return QString();
    return QString::fromLatin1(names[month - 1]);
}

QString Common::jpMessageForErrorCode(int code)
{
    switch (code) {
    case 3:
    case 8:
        return QStringLiteral("権限エラーが発生しました");
    case 4:
    case 12:
        return QStringLiteral("システムにエラーが発生しました");
    case 7:
        return QStringLiteral("データ容量エラーが発生しました");
    case 9:
        return QStringLiteral("トークン期限が切れました");
    case 2:
    case 5:
    case 6:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
        return QStringLiteral("データエラーが発生しました");
    default:
        return QStringLiteral("エラーが発生しました");
    }
}

void Common::showError(const QString& jpMessage, const QString& enMessage)
{
    std::shared_ptr<AlertPresenter> alerts;
    {
        std::lock_guard lock(stateMutex_);
        alerts = alerts_;
    }
    const bool jp = isJpLocale();
    if (!alerts) return;
    alerts->showAlert(jp ? QStringLiteral("エラー") : QStringLiteral("Error"), jp ? jpMessage : enMessage,
                      QStringLiteral("OK"));
}

void Common::showNetworkErr()
{
    showError(QStringLiteral("ネットワークに接続されていません"), QStringLiteral("Network is not available"));
}

void Common::showUserException(const edam::EDAMUserException& e)
{
    if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) session().logout();
    showError(jpMessageForErrorCode(int(e.errorCode)), QStringLiteral("Error happens"));
}

void Common::showSysException(const edam::EDAMSystemException& e)
{
    showError(jpMessageForErrorCode(int(e.errorCode)), QStringLiteral("Error happens"));
}

void Common::showNotFoundException(const edam::EDAMNotFoundException&)
{
    showError(QStringLiteral("データエラーが発生しました"), QStringLiteral("Data error happens"));
}

void Common::showTException(const std::exception&)
{
    showError(QStringLiteral("エラーが発生しました"), QStringLiteral("Error happens"));
}

void Common::showException(const std::exception&)
{
    showError(QStringLiteral("エラーが発生しました"), QStringLiteral("Error happens"));
}

void Common::showTransportException(const std::exception&)
{
    showError(QStringLiteral("通信エラーが発生しました"), QStringLiteral("Network error happens"));
}

void Common::showAnyException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const edam::EDAMUserException& x) {
        showUserException(x);
    } catch (const edam::EDAMSystemException& x) {
        showSysException(x);
    } catch (const edam::EDAMNotFoundException& x) {
        showNotFoundException(x);
    } catch (const apache::thrift::transport::TTransportException& x) {
        showTException(x);
    } catch (const apache::thrift::protocol::TProtocolException& x) {
        showTException(x);
    } catch (const std::exception& x) {
        showException(x);
    } catch (...) {
        showError(QStringLiteral("エラーが発生しました"), QStringLiteral("Error happens"));
    }
}
