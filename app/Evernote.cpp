#include "Evernote.h"

#include <QSysInfo>
#include <QtGlobal>

#include <thrift/TApplicationException.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "AlertPresenter.h"
#include "Credentials.h"
#include "NoteServiceErrors.h"
#include "QVEvernote.h"

using apache::thrift::TApplicationException;
using apache::thrift::protocol::TProtocolException;
using apache::thrift::transport::TTransportException;

namespace {

// Sign-in could not be attempted; reported like a refused sign-in.
class SignInUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void logCaught(const std::exception& e)
{
    qWarning("Caught %s: %s", noteServiceExceptionName(e).c_str(), noteServiceExceptionReason(e).c_str());
}

}  // namespace

Evernote& Evernote::sharedInstance()
{
    static QVEvernote instance;
    return instance;
}

Evernote::Evernote() = default;
Evernote::~Evernote() = default;

void Evernote::setConfig(const NoteServiceConfig& config)
{
    std::lock_guard lock(mutex_);
    config_ = config;
}

NoteServiceConfig Evernote::config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

void Evernote::setCredentials(std::shared_ptr<Credentials> credentials)
{
    std::lock_guard lock(mutex_);
    credentials_ = std::move(credentials);
}

void Evernote::setAlertPresenter(std::shared_ptr<AlertPresenter> presenter)
{
    std::lock_guard lock(mutex_);
    alerts_ = std::move(presenter);
}

std::string Evernote::userAgent() const
{
    // client name / version ; system ( machine ) / system version
    return std::string(kClientName) + "/" + kClientVersion + ";" + QSysInfo::productType().toStdString() + "(" +
           QSysInfo::currentCpuArchitecture().toStdString() + ")/" + QSysInfo::productVersion().toStdString();
}

void Evernote::openNoteStoreLocked(int timeoutMs)
{
    noteStore_ = NoteStoreConnection::open(noteStoreUri_, userAgent(), timeoutMs, config_.caBundle.toStdString());
}

Evernote::SignIn Evernote::connectLocked()
{
    SignIn result;
    if (authToken_) return result;

    // Version check: its failure reaches the caller of the operation.
    auto userStore = UserStoreConnection::open(config_.userStoreUrl.toStdString(), userAgent(),
                                               config_.userStoreTimeoutMs, config_.caBundle.toStdString());
    if (!userStore->client->checkVersion(kClientName, edam::g_notestore_constants.EDAM_VERSION_MAJOR,
                                         edam::g_notestore_constants.EDAM_VERSION_MINOR)) {
        result.versionRefused = true;
        return result;
    }

    try {
        if (!credentials_) throw SignInUnavailable("no account");
        const QString name = credentials_->userName();
        std::optional<QString> password = credentials_->password();
        if (name.isEmpty() || !password) throw SignInUnavailable("no stored password for the account");
        edam::AuthenticationResult auth;
        std::string secret = password->toStdString();
        password->fill(QChar(0));
        try {
            userStore->client->authenticate(auth, name.toStdString(), secret, config_.consumerKey.toStdString(),
                                            config_.consumerSecret.toStdString());
        } catch (...) {
            std::fill(secret.begin(), secret.end(), '\0');
            throw;
        }
        std::fill(secret.begin(), secret.end(), '\0');
        if (!auth.__isset.noteStoreUrl || auth.noteStoreUrl.empty())
            throw SignInUnavailable("the service named no note store");
        noteStoreUri_ = auth.noteStoreUrl;
        if (auth.__isset.user) user_ = auth.user;
        openNoteStoreLocked(config_.noteStoreTimeoutMs);
        authToken_ = auth.authenticationToken;
    } catch (const std::exception& e) {
        logCaught(e);
    }
    return result;
}

void Evernote::showVersionAlert()
{
    std::shared_ptr<AlertPresenter> presenter;
    {
        std::lock_guard lock(mutex_);
        presenter = alerts_;
    }
    if (presenter)
        presenter->showAlert(QStringLiteral("Evernote"), QStringLiteral("Incompatible EDAM client protocol version"),
                             QStringLiteral("Ok"));
}

template <class F>
auto Evernote::withNoteStore(F&& call) -> decltype(call(std::declval<edam::NoteStoreClient&>(), std::string()))
{
    SignIn signIn;
    // The alert is shown after the session is released (its presenter may need the main thread).
    const VersionAlertAfter alertAfter{*this, signIn};

    std::unique_lock lock(mutex_);
    signIn = connectLocked();
    if (!noteStore_) return decltype(call(std::declval<edam::NoteStoreClient&>(), std::string()))();
    return callNoteStoreLocked(call);
}

template <class F>
auto Evernote::callNoteStoreLocked(F&& call) -> decltype(call(std::declval<edam::NoteStoreClient&>(), std::string()))
{
    try {
        return call(*noteStore_->client, authToken_.value_or(std::string()));
    } catch (const TTransportException&) {
        // A late answer to this call must never be read as the answer to the next one.
        openNoteStoreLocked(noteStore_->timeoutMs);
        throw;
    } catch (const TProtocolException&) {
        openNoteStoreLocked(noteStore_->timeoutMs);
        throw;
    } catch (const TApplicationException&) {
        openNoteStoreLocked(noteStore_->timeoutMs);
        throw;
    }
}

Evernote::VersionAlertAfter::~VersionAlertAfter()
{
    if (!signIn.versionRefused) return;
    try {
        session.showVersionAlert();
    } catch (...) {
    }
}

void Evernote::connect()
{
    SignIn signIn;
    {
        std::lock_guard lock(mutex_);
        signIn = connectLocked();
    }
    if (signIn.versionRefused) showVersionAlert();
}

bool Evernote::connectCheck()
{
    SignIn signIn;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        noteStore_.reset();
        authToken_.reset();
        signIn = connectLocked();
        connected = noteStore_ != nullptr;
    }
    if (signIn.versionRefused) showVersionAlert();
    return connected;
}

void Evernote::logout()
{
    std::lock_guard lock(mutex_);
    authToken_.reset();
}

void Evernote::getUsage()
{
    SignIn signIn;
    const VersionAlertAfter alertAfter{*this, signIn};

    std::lock_guard lock(mutex_);
    signIn = connectLocked();
    auto userStore = UserStoreConnection::open(config_.userStoreUrl.toStdString(), userAgent(), config_.usageTimeoutMs,
                                               config_.caBundle.toStdString());
    if (!noteStoreUri_.empty()) openNoteStoreLocked(config_.usageTimeoutMs);
    const std::string token = authToken_.value_or(std::string());

    bPremium_ = false;
    edam::PremiumInfo premium;
    userStore->client->getPremiumInfo(premium, token);
    bPremium_ = premium.premium;

    edam::User account;
    userStore->client->getUser(account, token);
    currentLimit_ = account.accounting.uploadLimit;
    limitEnds_ = account.accounting.uploadLimitEnd;
    nextLimit_ = account.accounting.uploadLimitNextMonth;

    if (!noteStore_) return;
    edam::SyncState state;
    callNoteStoreLocked([&](edam::NoteStoreClient& c, const std::string& t) { c.getSyncState(state, t); });
    uploaded_ = state.__isset.uploaded ? state.uploaded : 0;
}

std::optional<std::vector<edam::Notebook>> Evernote::listNotebooks()
{
    return withNoteStore([](edam::NoteStoreClient& c, const std::string& token) {
        std::vector<edam::Notebook> out;
        c.listNotebooks(out, token);
        return std::optional(std::move(out));
    });
}

std::optional<edam::NoteList> Evernote::findNotes(const edam::NoteFilter& filter)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::NoteList out;
        c.findNotes(out, token, filter, 0, 100);
        return std::optional(std::move(out));
    });
}

std::optional<edam::Note> Evernote::getNote(const std::string& guid)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Note out;
        c.getNote(out, token, guid, true, true, true, true);
        return std::optional(std::move(out));
    });
}

std::optional<edam::Note> Evernote::getNote2(const std::string& guid)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Note out;
        c.getNote(out, token, guid, true, false, false, false);
        return std::optional(std::move(out));
    });
}

std::optional<std::string> Evernote::getContent(const std::string& guid)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        std::string out;
        c.getNoteContent(out, token, guid);
        return std::optional(std::move(out));
    });
}

std::optional<std::vector<std::string>> Evernote::getTagNames(const std::string& guid)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        std::vector<std::string> out;
        c.getNoteTagNames(out, token, guid);
        return std::optional(std::move(out));
    });
}

std::optional<edam::Note> Evernote::createNote(const edam::Note& note)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Note out;
        c.createNote(out, token, note);
        return std::optional(std::move(out));
    });
}

void Evernote::updateNote(const edam::Note& note)
{
    withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Note out;
        c.updateNote(out, token, note);
    });
}

void Evernote::deleteNote(const std::string& guid)
{
    withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) { c.deleteNote(token, guid); });
}

void Evernote::createNoteBook(const edam::Notebook& notebook)
{
    withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Notebook out;
        c.createNotebook(out, token, notebook);
    });
}

std::optional<std::vector<edam::Tag>> Evernote::listTags()
{
    return withNoteStore([](edam::NoteStoreClient& c, const std::string& token) {
        std::vector<edam::Tag> out;
        c.listTags(out, token);
        return std::optional(std::move(out));
    });
}

std::optional<edam::Tag> Evernote::createTag(const edam::Tag& tag)
{
    return withNoteStore([&](edam::NoteStoreClient& c, const std::string& token) {
        edam::Tag out;
        c.createTag(out, token, tag);
        return std::optional(std::move(out));
    });
}

std::optional<int32_t> Evernote::updateTag(const edam::Tag& tag)
{
    return withNoteStore(
        [&](edam::NoteStoreClient& c, const std::string& token) { return std::optional(c.updateTag(token, tag)); });
}

std::optional<int32_t> Evernote::deleteTag(const std::string& guid)
{
    return withNoteStore(
        [&](edam::NoteStoreClient& c, const std::string& token) { return std::optional(c.expungeTag(token, guid)); });
}

bool Evernote::hasAuthToken() const
{
    std::lock_guard lock(mutex_);
    return authToken_.has_value();
}

std::string Evernote::noteStoreUri() const
{
    std::lock_guard lock(mutex_);
    return noteStoreUri_;
}

std::optional<edam::User> Evernote::user() const
{
    std::lock_guard lock(mutex_);
    return user_;
}

bool Evernote::hasNoteStore() const
{
    std::lock_guard lock(mutex_);
    return noteStore_ != nullptr;
}

int Evernote::noteStoreTimeoutMs() const
{
    std::lock_guard lock(mutex_);
    return noteStore_ ? noteStore_->timeoutMs : 0;
}

bool Evernote::bPremium() const
{
    std::lock_guard lock(mutex_);
    return bPremium_;
}

int64_t Evernote::currentLimit() const
{
    std::lock_guard lock(mutex_);
    return currentLimit_;
}

int64_t Evernote::limitEnds() const
{
    std::lock_guard lock(mutex_);
    return limitEnds_;
}

int64_t Evernote::nextLimit() const
{
    std::lock_guard lock(mutex_);
    return nextLimit_;
}

int64_t Evernote::uploaded() const
{
    std::lock_guard lock(mutex_);
    return uploaded_;
}
