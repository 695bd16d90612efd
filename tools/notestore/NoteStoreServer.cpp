#include "NoteStoreServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QString>
#include <QUuid>
#include <QXmlStreamReader>

#include <thrift/transport/TSSLServerSocket.h>
#include <thrift/transport/TSSLSocket.h>
#include <thrift/transport/TServerSocket.h>
#include <thrift/transport/TSocket.h>

using apache::thrift::transport::TServerSocket;
using apache::thrift::transport::TSocket;
using apache::thrift::transport::TSSLServerSocket;
using apache::thrift::transport::TSSLSocketFactory;
using apache::thrift::transport::TTransport;

namespace notestore {

namespace {

constexpr int kMaxNotebooks = 250;
constexpr int kMaxNotes = 100000;
constexpr int kMaxContent = 5242880;
constexpr int kMaxTagsPerNote = 100;
constexpr int kMaxResourcesPerNote = 1000;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
}

std::string md5(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Md5)
        .toStdString();
}

std::string hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

[[noreturn]] void userError(edam::EDAMErrorCode::type code, const std::string& parameter)
{
    edam::EDAMUserException e;
    e.errorCode = code;
    e.__set_parameter(parameter);
    throw e;
}

[[noreturn]] void notFound(const std::string& identifier, const std::string& key)
{
    edam::EDAMNotFoundException e;
    e.__set_identifier(identifier);
    e.__set_key(key);
    throw e;
}

bool isSpace(char32_t c)
{
    const auto cat = QChar::category(c);
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

// The service's rule for titles and names: length in characters, no control characters, no
// line or paragraph separators, no space at either end.
bool validName(const std::string& text, int maxLength, bool noComma)
{
    const QList<uint> chars = QString::fromStdString(text).toUcs4();
    if (chars.isEmpty() || chars.size() > maxLength) return false;
    for (uint c : chars) {
        const auto cat = QChar::category(static_cast<char32_t>(c));
        if (cat == QChar::Other_Control || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            return false;
        if (noComma && c == ',') return false;
    }
    return !isSpace(chars.front()) && !isSpace(chars.back());
}

bool sameName(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool validMime(const std::string& mime)
{
    if (mime.size() < 3 || mime.size() > 255) return false;
    const auto slash = mime.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < mime.size() &&
           mime.find('/', slash + 1) == std::string::npos &&
           std::none_of(mime.begin(), mime.end(), [](char c) { return c <= ' ' || c == 127; });
}

// Parses ENML: well-formed XML whose root is en-note; gives the hashes of its media elements.
bool parseEnml(const std::string& content, std::vector<std::string>& mediaHashes)
{
    QXmlStreamReader xml(QByteArray::fromStdString(content));
    bool root = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (root && xml.name() != QLatin1String("en-note")) return false;
            root = false;
            if (xml.name() == QLatin1String("en-media")) {
                const QString hash = xml.attributes().value(QLatin1String("hash")).toString();
                if (hash.isEmpty()) return false;
                mediaHashes.push_back(hash.toLower().toStdString());
            }
        }
    }
    return !xml.hasError() && !root;
}

struct Account {
    std::string password;
    int32_t id = 0;
    std::vector<edam::Notebook> notebooks;
    std::vector<edam::Tag> tags;
    std::vector<edam::Note> notes;
    edam::Accounting accounting;
    bool premium = false;
    int64_t uploaded = 0;
    int32_t usn = 0;
};

}  // namespace

struct NoteStoreServer::State {
    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    Options options;
    std::map<std::string, Account> accounts;
    struct Token {
        std::string user;
        bool expired = false;
    };
    std::map<std::string, Token> tokens;
    std::map<std::string, std::vector<Fault>> faults;
    std::deque<JournalEntry> journal;
    std::map<std::string, int> callCounts;
    bool versionAccepted = true;
    int findNotesCap = 0;
    std::string noteStoreUrl;

    // --- helpers; callers hold `mutex` ---

    Account& accountOf(const std::string& user)
    {
        const auto it = accounts.find(user);
        if (it == accounts.end()) throw std::invalid_argument("no such account");
        return it->second;
    }

    std::string issueToken(const std::string& user)
    {
        std::string token = "S=s1:U=" + std::to_string(accountOf(user).id) + ":";
        for (int i = 0; i < 4; ++i)
            token += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0').toStdString();
        tokens[token] = {user, false};
        return token;
    }

    Account& authorise(const std::string& token)
    {
        const auto it = tokens.find(token);
        if (it == tokens.end()) userError(edam::EDAMErrorCode::INVALID_AUTH, "authenticationToken");
        if (it->second.expired) userError(edam::EDAMErrorCode::AUTH_EXPIRED, "authenticationToken");
        return accountOf(it->second.user);
    }

    std::string userOfToken(const std::string& token) const
    {
        const auto it = tokens.find(token);
        return it == tokens.end() ? std::string() : it->second.user;
    }

    edam::Notebook* findNotebook(Account& a, const std::string& guid)
    {
        for (auto& nb : a.notebooks)
            if (nb.guid == guid) return &nb;
        return nullptr;
    }

    edam::Tag* findTag(Account& a, const std::string& guid)
    {
        for (auto& t : a.tags)
            if (t.guid == guid) return &t;
        return nullptr;
    }

    edam::Note& noteOf(Account& a, const std::string& guid)
    {
        for (auto& n : a.notes)
            if (n.guid == guid) return n;
        notFound("Note.guid", guid);
    }

    edam::Notebook makeNotebook(Account& a, const std::string& name)
    {
        if (!validName(name, 100, false)) userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Notebook.name");
        for (const auto& nb : a.notebooks)
            if (sameName(nb.name, name)) userError(edam::EDAMErrorCode::DATA_CONFLICT, "Notebook.name");
        if (static_cast<int>(a.notebooks.size()) >= kMaxNotebooks)
            userError(edam::EDAMErrorCode::LIMIT_REACHED, "Notebook");
        edam::Notebook nb;
        nb.__set_guid(newGuid());
        nb.__set_name(name);
        nb.__set_updateSequenceNum(++a.usn);
        nb.__set_defaultNotebook(a.notebooks.empty());
        nb.__set_serviceCreated(nowMs());
        nb.__set_serviceUpdated(nb.serviceCreated);
        a.notebooks.push_back(nb);
        return nb;
    }

    edam::Tag makeTag(Account& a, const edam::Tag& tag)
    {
        if (!tag.__isset.name || !validName(tag.name, 100, true))
            userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Tag.name");
        for (const auto& t : a.tags)
            if (sameName(t.name, tag.name)) userError(edam::EDAMErrorCode::DATA_CONFLICT, "Tag.name");
        if (tag.__isset.parentGuid && !findTag(a, tag.parentGuid)) notFound("Tag.parentGuid", tag.parentGuid);
        edam::Tag t;
        t.__set_guid(newGuid());
        t.__set_name(tag.name);
        if (tag.__isset.parentGuid) t.__set_parentGuid(tag.parentGuid);
        t.__set_updateSequenceNum(++a.usn);
        a.tags.push_back(t);
        return t;
    }

    std::string tagGuidForName(Account& a, const std::string& name)
    {
        for (const auto& t : a.tags)
            if (sameName(t.name, name)) return t.guid;
        edam::Tag tag;
        tag.__set_name(name);
        return makeTag(a, tag).guid;
    }

    // Checks resources and completes their data; throws as the service does.
    void checkResources(std::vector<edam::Resource>& resources, const std::string& noteGuid)
    {
        if (resources.size() > static_cast<size_t>(kMaxResourcesPerNote))
            userError(edam::EDAMErrorCode::LIMIT_REACHED, "Note.resources");
        for (auto& r : resources) {
            if (!r.__isset.data || !r.data.__isset.body) userError(edam::EDAMErrorCode::DATA_REQUIRED, "Resource.data");
            if (!r.__isset.mime || !validMime(r.mime)) userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Resource.mime");
            const std::string digest = md5(r.data.body);
            if (r.data.__isset.bodyHash && r.data.bodyHash != digest)
                userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Resource.data.bodyHash");
            if (r.data.__isset.size && r.data.size != static_cast<int32_t>(r.data.body.size()))
                userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Resource.data.size");
            r.data.__set_bodyHash(digest);
            r.data.__set_size(static_cast<int32_t>(r.data.body.size()));
            if (!r.__isset.guid) r.__set_guid(newGuid());
            r.__set_noteGuid(noteGuid);
            r.__set_active(true);
        }
    }

    void checkContent(const std::string& content, const std::vector<edam::Resource>& resources)
    {
        if (QString::fromStdString(content).size() > kMaxContent)
            userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.content");
        std::vector<std::string> hashes;
        if (!parseEnml(content, hashes)) userError(edam::EDAMErrorCode::ENML_VALIDATION, "Note.content");
        for (const auto& h : hashes) {
            const bool known = std::any_of(resources.begin(), resources.end(),
                                           [&](const edam::Resource& r) { return hex(r.data.bodyHash) == h; });
            if (!known) userError(edam::EDAMErrorCode::ENML_VALIDATION, "en-media.hash");
        }
    }

    std::vector<std::string> resolveTags(Account& a, const edam::Note& note)
    {
        std::vector<std::string> guids;
        if (note.__isset.tagGuids)
            for (const auto& g : note.tagGuids) {
                if (!findTag(a, g)) notFound("Tag.guid", g);
                if (std::find(guids.begin(), guids.end(), g) == guids.end()) guids.push_back(g);
            }
        if (note.__isset.tagNames)
            for (const auto& name : note.tagNames) {
                const std::string g = tagGuidForName(a, name);
                if (std::find(guids.begin(), guids.end(), g) == guids.end()) guids.push_back(g);
            }
        if (guids.size() > static_cast<size_t>(kMaxTagsPerNote))
            userError(edam::EDAMErrorCode::LIMIT_REACHED, "Note.tagGuids");
        return guids;
    }

    std::string defaultNotebook(Account& a)
    {
        for (const auto& nb : a.notebooks)
            if (nb.defaultNotebook) return nb.guid;
        return makeNotebook(a, "Notebook").guid;
    }

    edam::Note createNote(Account& a, const edam::Note& in)
    {
        edam::Note n;
        if (!in.__isset.title || !validName(in.title, 255, false))
            userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.title");
        if (static_cast<int>(a.notes.size()) >= kMaxNotes) userError(edam::EDAMErrorCode::LIMIT_REACHED, "Note");
        const std::string guid = newGuid();
        std::vector<edam::Resource> resources = in.resources;
        checkResources(resources, guid);
        const std::string content = in.__isset.content ? in.content
                                                       : std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                                                     "<en-note></en-note>");
        checkContent(content, resources);
        std::string notebook;
        if (in.__isset.notebookGuid) {
            if (!findNotebook(a, in.notebookGuid)) notFound("Note.notebookGuid", in.notebookGuid);
            notebook = in.notebookGuid;
        } else {
            notebook = defaultNotebook(a);
        }
        const std::vector<std::string> tagGuids = resolveTags(a, in);

        n.__set_guid(guid);
        n.__set_title(in.title);
        n.__set_content(content);
        n.__set_contentHash(md5(content));
        n.__set_contentLength(static_cast<int32_t>(content.size()));
        const int64_t now = nowMs();
        n.__set_created(in.__isset.created ? in.created : now);
        n.__set_updated(in.__isset.updated ? in.updated : now);
        n.__set_active(true);
        n.__set_updateSequenceNum(++a.usn);
        n.__set_notebookGuid(notebook);
        if (!tagGuids.empty()) n.__set_tagGuids(tagGuids);
        if (!resources.empty()) n.__set_resources(resources);
        for (const auto& r : resources)
            a.uploaded += static_cast<int64_t>(r.data.body.size());
        a.uploaded += static_cast<int64_t>(content.size());
        a.notes.push_back(n);
        return n;
    }

    edam::Note updateNote(Account& a, const edam::Note& in)
    {
        if (!in.__isset.guid) userError(edam::EDAMErrorCode::DATA_REQUIRED, "Note.guid");
        edam::Note& n = noteOf(a, in.guid);
        if (!in.__isset.title || !validName(in.title, 255, false))
            userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.title");
        std::vector<edam::Resource> resources = in.__isset.resources ? in.resources : n.resources;
        if (in.__isset.resources) checkResources(resources, n.guid);
        const std::string content = in.__isset.content ? in.content : n.content;
        checkContent(content, resources);
        if (in.__isset.notebookGuid && !findNotebook(a, in.notebookGuid))
            notFound("Note.notebookGuid", in.notebookGuid);
        const bool tagsGiven = in.__isset.tagGuids || in.__isset.tagNames;
        const std::vector<std::string> tagGuids = tagsGiven ? resolveTags(a, in) : n.tagGuids;

        n.__set_title(in.title);
        n.__set_content(content);
        n.__set_contentHash(md5(content));
        n.__set_contentLength(static_cast<int32_t>(content.size()));
        n.__set_updated(in.__isset.updated ? in.updated : nowMs());
        if (in.__isset.created) n.__set_created(in.created);
        if (in.__isset.notebookGuid) n.__set_notebookGuid(in.notebookGuid);
        n.tagGuids = tagGuids;
        n.__isset.tagGuids = !tagGuids.empty();
        n.resources = resources;
        n.__isset.resources = !resources.empty();
        n.__set_updateSequenceNum(++a.usn);
        if (in.__isset.resources)
            for (const auto& r : resources)
                a.uploaded += static_cast<int64_t>(r.data.body.size());
        return n;
    }

    // A note as the service returns it: bodies only when asked for.
    static edam::Note shaped(const edam::Note& stored, bool withContent, bool withData)
    {
        edam::Note n = stored;
        if (!withContent) {
            n.content.clear();
            n.__isset.content = false;
        }
        for (auto& r : n.resources)
            if (!withData) {
                r.data.body.clear();
                r.data.__isset.body = false;
            }
        return n;
    }

    std::vector<std::string> tagNamesOf(Account& a, const edam::Note& n)
    {
        std::vector<std::string> names;
        for (const auto& g : n.tagGuids)
            if (const edam::Tag* t = findTag(a, g)) names.push_back(t->name);
        return names;
    }
};

namespace {

using State = NoteStoreServer::State;

// A text as the journal keeps it: at most kJournalTextBytes bytes, cut before a UTF-8 sequence.
std::string journalText(const std::string& text)
{
    if (text.size() <= NoteStoreServer::kJournalTextBytes) return text;
    size_t end = NoteStoreServer::kJournalTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// Journals the call and applies the faults planned for it. Runs with the lock held and may
// release it while an answer is held back.
void enter(State& s, std::unique_lock<std::mutex>& lock, const char* method, const std::string& user,
           const std::string& argument)
{
    if (s.journal.size() >= NoteStoreServer::kJournalEntries) s.journal.pop_front();
    s.journal.push_back({method, journalText(user), journalText(argument)});
    ++s.callCounts[method];
    const auto it = s.faults.find(method);
    if (it == s.faults.end()) return;
    for (auto f = it->second.begin(); f != it->second.end(); ++f) {
        if (f->skip > 0) {
            --f->skip;
            continue;
        }
        const Fault fault = *f;
        if (f->times > 0 && --f->times == 0) it->second.erase(f);
        switch (fault.kind) {
        case FaultKind::UserError:
            userError(static_cast<edam::EDAMErrorCode::type>(fault.code), method);
        case FaultKind::SystemError: {
            edam::EDAMSystemException e;
            e.errorCode = static_cast<edam::EDAMErrorCode::type>(fault.code);
            e.__set_message(std::string("injected fault in ") + method);
            throw e;
        }
        case FaultKind::NotFound:
            notFound("Note.guid", argument);
        case FaultKind::Drop:
            if (auto socket = std::dynamic_pointer_cast<TSocket>(currentConnection()))
                ::shutdown(socket->getSocketFD(), SHUT_RDWR);
            return;
        case FaultKind::Slow:
            s.stopSignal.wait_for(lock, std::chrono::milliseconds(fault.delayMs), [&] { return s.stopping; });
            return;
        case FaultKind::ExpireToken:
            for (auto& [token, info] : s.tokens)
                if (info.user == user) info.expired = true;
            return;
        }
        return;
    }
}

class UserStoreHandler : public edam::UserStoreIf {
public:
    explicit UserStoreHandler(std::shared_ptr<State> s) : s_(std::move(s)) {}

    bool checkVersion(const std::string& clientName, int16_t major, int16_t minor) override
    {
        std::unique_lock lock(s_->mutex);
        enter(*s_, lock, "checkVersion", "", clientName);
        return s_->versionAccepted && major == edam::g_notestore_constants.EDAM_VERSION_MAJOR &&
               minor <= edam::g_notestore_constants.EDAM_VERSION_MINOR;
    }

    void authenticate(edam::AuthenticationResult& result, const std::string& username, const std::string& password,
                      const std::string& consumerKey, const std::string& consumerSecret) override
    {
        std::unique_lock lock(s_->mutex);
        enter(*s_, lock, "authenticate", username, username);
        if (username.empty()) userError(edam::EDAMErrorCode::DATA_REQUIRED, "username");
        if (password.empty()) userError(edam::EDAMErrorCode::DATA_REQUIRED, "password");
        if (consumerKey.empty()) userError(edam::EDAMErrorCode::DATA_REQUIRED, "consumerKey");
        if (!s_->options.consumerKey.empty() && consumerKey != s_->options.consumerKey)
            userError(edam::EDAMErrorCode::INVALID_AUTH, "consumerKey");
        if (!s_->options.consumerSecret.empty() && consumerSecret != s_->options.consumerSecret)
            userError(edam::EDAMErrorCode::INVALID_AUTH, "consumerSecret");
        const auto it = s_->accounts.find(username);
        if (it == s_->accounts.end()) userError(edam::EDAMErrorCode::INVALID_AUTH, "username");
        if (it->second.password != password) userError(edam::EDAMErrorCode::INVALID_AUTH, "password");
        const int64_t now = nowMs();
        result.currentTime = now;
        result.authenticationToken = s_->issueToken(username);
        result.expiration = now + 365LL * 24 * 3600 * 1000;
        result.__set_user(userRecord(username, it->second));
        result.__set_noteStoreUrl(s_->noteStoreUrl);
    }

    void getUser(edam::User& user, const std::string& token) override
    {
        std::unique_lock lock(s_->mutex);
        enter(*s_, lock, "getUser", s_->userOfToken(token), "");
        Account& a = s_->authorise(token);
        user = userRecord(s_->userOfToken(token), a);
    }

    void getPremiumInfo(edam::PremiumInfo& info, const std::string& token) override
    {
        std::unique_lock lock(s_->mutex);
        enter(*s_, lock, "getPremiumInfo", s_->userOfToken(token), "");
        Account& a = s_->authorise(token);
        info = edam::PremiumInfo();
        info.currentTime = nowMs();
        info.premium = a.premium;
    }

private:
    static edam::User userRecord(const std::string& name, const Account& a)
    {
        edam::User u;
        u.__set_id(a.id);
        u.__set_username(name);
        u.__set_active(true);
        u.__set_shardId("s1");
        edam::Accounting acc = a.accounting;
        if (!acc.__isset.uploadLimit) acc.__set_uploadLimit(62914560);
        if (!acc.__isset.uploadLimitEnd) acc.__set_uploadLimitEnd(nowMs() + 30LL * 24 * 3600 * 1000);
        if (!acc.__isset.uploadLimitNextMonth) acc.__set_uploadLimitNextMonth(acc.uploadLimit);
        u.__set_accounting(acc);
        return u;
    }

    std::shared_ptr<State> s_;
};

class NoteStoreHandler : public edam::NoteStoreIf {
public:
    explicit NoteStoreHandler(std::shared_ptr<State> s) : s_(std::move(s)) {}

#define NOTESTORE_ENTER(name, arg)                                                                                     \
    std::unique_lock lock(s_->mutex);                                                                                  \
    enter(*s_, lock, name, s_->userOfToken(token), arg);                                                               \
    Account& a = s_->authorise(token)

    void getSyncState(edam::SyncState& state, const std::string& token) override
    {
        NOTESTORE_ENTER("getSyncState", "");
        state.currentTime = nowMs();
        state.fullSyncBefore = 0;
        state.updateCount = a.usn;
        state.__set_uploaded(a.uploaded);
    }

    void listNotebooks(std::vector<edam::Notebook>& out, const std::string& token) override
    {
        NOTESTORE_ENTER("listNotebooks", "");
        out = a.notebooks;
    }

    void createNotebook(edam::Notebook& out, const std::string& token, const edam::Notebook& nb) override
    {
        NOTESTORE_ENTER("createNotebook", nb.name);
        if (!nb.__isset.name) userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Notebook.name");
        out = s_->makeNotebook(a, nb.name);
    }

    void listTags(std::vector<edam::Tag>& out, const std::string& token) override
    {
        NOTESTORE_ENTER("listTags", "");
        out = a.tags;
    }

    void createTag(edam::Tag& out, const std::string& token, const edam::Tag& tag) override
    {
        NOTESTORE_ENTER("createTag", tag.name);
        out = s_->makeTag(a, tag);
    }

    int32_t updateTag(const std::string& token, const edam::Tag& tag) override
    {
        NOTESTORE_ENTER("updateTag", tag.guid);
        edam::Tag* t = s_->findTag(a, tag.guid);
        if (!tag.__isset.guid || !t) notFound("Tag.guid", tag.guid);
        if (!tag.__isset.name || !validName(tag.name, 100, true))
            userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "Tag.name");
        for (const auto& other : a.tags)
            if (other.guid != tag.guid && sameName(other.name, tag.name))
                userError(edam::EDAMErrorCode::DATA_CONFLICT, "Tag.name");
        if (tag.__isset.parentGuid && (tag.parentGuid == tag.guid || !s_->findTag(a, tag.parentGuid)))
            notFound("Tag.parentGuid", tag.parentGuid);
        t->__set_name(tag.name);
        if (tag.__isset.parentGuid) t->__set_parentGuid(tag.parentGuid);
        t->__set_updateSequenceNum(++a.usn);
        return a.usn;
    }

    int32_t expungeTag(const std::string& token, const std::string& guid) override
    {
        NOTESTORE_ENTER("expungeTag", guid);
        if (!s_->findTag(a, guid)) notFound("Tag.guid", guid);
        std::erase_if(a.tags, [&](const edam::Tag& t) { return t.guid == guid; });
        for (auto& n : a.notes) {
            std::erase(n.tagGuids, guid);
            n.__isset.tagGuids = !n.tagGuids.empty();
        }
        return ++a.usn;
    }

    void findNotes(edam::NoteList& out, const std::string& token, const edam::NoteFilter& filter, int32_t offset,
                   int32_t maxNotes) override
    {
        NOTESTORE_ENTER("findNotes", filter.notebookGuid);
        if (offset < 0 || offset > kMaxNotes) userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "offset");
        if (maxNotes < 0 || maxNotes > kMaxNotes) userError(edam::EDAMErrorCode::BAD_DATA_FORMAT, "maxNotes");
        if (filter.__isset.notebookGuid && !s_->findNotebook(a, filter.notebookGuid))
            notFound("Notebook.guid", filter.notebookGuid);
        const bool inactive = filter.__isset.inactive && filter.inactive;
        std::vector<const edam::Note*> matching;
        for (const auto& n : a.notes) {
            if (n.active == inactive) continue;
            if (filter.__isset.notebookGuid && n.notebookGuid != filter.notebookGuid) continue;
            matching.push_back(&n);
        }
        int32_t count = maxNotes;
        if (s_->findNotesCap > 0) count = std::min(count, s_->findNotesCap);
        out = edam::NoteList();
        out.startIndex = offset;
        out.totalNotes = static_cast<int32_t>(matching.size());
        for (size_t i = static_cast<size_t>(offset);
             i < matching.size() && static_cast<int32_t>(out.notes.size()) < count; ++i)
            out.notes.push_back(State::shaped(*matching[i], false, false));
    }

    void getNote(edam::Note& out, const std::string& token, const std::string& guid, bool withContent,
                 bool withResourcesData, bool, bool) override
    {
        NOTESTORE_ENTER("getNote", guid);
        out = State::shaped(s_->noteOf(a, guid), withContent, withResourcesData);
    }

    void getNoteContent(std::string& out, const std::string& token, const std::string& guid) override
    {
        NOTESTORE_ENTER("getNoteContent", guid);
        out = s_->noteOf(a, guid).content;
    }

    void getNoteTagNames(std::vector<std::string>& out, const std::string& token, const std::string& guid) override
    {
        NOTESTORE_ENTER("getNoteTagNames", guid);
        out = s_->tagNamesOf(a, s_->noteOf(a, guid));
    }

    void createNote(edam::Note& out, const std::string& token, const edam::Note& note) override
    {
        NOTESTORE_ENTER("createNote", note.title);
        out = State::shaped(s_->createNote(a, note), false, false);
    }

    void updateNote(edam::Note& out, const std::string& token, const edam::Note& note) override
    {
        NOTESTORE_ENTER("updateNote", note.guid);
        out = State::shaped(s_->updateNote(a, note), false, false);
    }

    int32_t deleteNote(const std::string& token, const std::string& guid) override
    {
        NOTESTORE_ENTER("deleteNote", guid);
        edam::Note& n = s_->noteOf(a, guid);
        if (!n.active) userError(edam::EDAMErrorCode::DATA_CONFLICT, "Note.guid");
        n.__set_active(false);
        n.__set_deleted(nowMs());
        n.__set_updateSequenceNum(++a.usn);
        return a.usn;
    }

#undef NOTESTORE_ENTER

private:
    std::shared_ptr<State> s_;
};

}  // namespace

struct NoteStoreServer::Running {
    std::shared_ptr<TSSLSocketFactory> tls;
    std::shared_ptr<TServerSocket> userSocket;
    std::shared_ptr<TServerSocket> noteSocket;
    std::unique_ptr<BoundedHttpServer> userServer;
    std::unique_ptr<BoundedHttpServer> noteServer;
    std::thread userThread;
    std::thread noteThread;
};

NoteStoreServer::NoteStoreServer() : NoteStoreServer(Options{}) {}

NoteStoreServer::NoteStoreServer(Options options) : options_(std::move(options)), state_(std::make_shared<State>())
{
    state_->options = options_;
}

NoteStoreServer::~NoteStoreServer()
{
    stop();
}

void NoteStoreServer::start()
{
    if (running_) return;
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the process
    auto r = std::make_unique<Running>();
    const bool https = !options_.certFile.empty() && !options_.keyFile.empty();
    auto makeSocket = [&](int port) -> std::shared_ptr<TServerSocket> {
        if (https) return std::make_shared<TSSLServerSocket>(options_.host, port, r->tls);
        return std::make_shared<TServerSocket>(options_.host, port);
    };
    try {
        if (https) {
            r->tls = std::make_shared<TSSLSocketFactory>();
            r->tls->server(true);
            r->tls->authenticate(false);
            r->tls->loadCertificate(options_.certFile.c_str());
            r->tls->loadPrivateKey(options_.keyFile.c_str());
        }
        r->userSocket = makeSocket(options_.userStorePort);
        r->noteSocket = makeSocket(0);
        r->userServer = std::make_unique<BoundedHttpServer>(
            std::make_shared<edam::UserStoreProcessor>(std::make_shared<UserStoreHandler>(state_)), r->userSocket,
            options_.limits);
        r->noteServer = std::make_unique<BoundedHttpServer>(
            std::make_shared<edam::NoteStoreProcessor>(std::make_shared<NoteStoreHandler>(state_)), r->noteSocket,
            options_.limits);
        r->userServer->listen();
        r->noteServer->listen();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot serve: ") + e.what());
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = false;
        const std::string scheme = https ? "https://" : "http://";
        state_->noteStoreUrl =
            scheme + options_.host + ":" + std::to_string(r->noteSocket->getPort()) + "/edam/note/s1";
    }
    r->userThread = std::thread([server = r->userServer.get()] { server->serve(); });
    r->noteThread = std::thread([server = r->noteServer.get()] { server->serve(); });
    running_ = std::move(r);
}

void NoteStoreServer::stop()
{
    if (!running_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopSignal.notify_all();
    running_->userServer->stop();
    running_->noteServer->stop();
    running_->userThread.join();
    running_->noteThread.join();
    running_.reset();
}

std::string NoteStoreServer::userStoreUrl() const
{
    if (!running_) return {};
    const bool https = running_->tls != nullptr;
    return std::string(https ? "https://" : "http://") + options_.host + ":" +
           std::to_string(running_->userSocket->getPort()) + "/edam/user";
}

std::string NoteStoreServer::noteStoreUrl() const
{
    std::lock_guard lock(state_->mutex);
    return state_->noteStoreUrl;
}

void NoteStoreServer::addAccount(const std::string& user, const std::string& password)
{
    std::lock_guard lock(state_->mutex);
    Account& a = state_->accounts[user];
    a.password = password;
    a.id = static_cast<int32_t>(state_->accounts.size());
    if (a.notebooks.empty()) state_->makeNotebook(a, "Notebook");
}

std::string NoteStoreServer::addNotebook(const std::string& user, const std::string& name)
{
    std::lock_guard lock(state_->mutex);
    return state_->makeNotebook(state_->accountOf(user), name).guid;
}

std::string NoteStoreServer::addTag(const std::string& user, const std::string& name)
{
    std::lock_guard lock(state_->mutex);
    edam::Tag t;
    t.__set_name(name);
    return state_->makeTag(state_->accountOf(user), t).guid;
}

std::string NoteStoreServer::addNote(const std::string& user, const edam::Note& note)
{
    std::lock_guard lock(state_->mutex);
    return state_->createNote(state_->accountOf(user), note).guid;
}

std::vector<edam::Notebook> NoteStoreServer::notebooks(const std::string& user) const
{
    std::lock_guard lock(state_->mutex);
    return state_->accountOf(user).notebooks;
}

std::vector<edam::Tag> NoteStoreServer::tags(const std::string& user) const
{
    std::lock_guard lock(state_->mutex);
    return state_->accountOf(user).tags;
}

std::vector<edam::Note> NoteStoreServer::notes(const std::string& user) const
{
    std::lock_guard lock(state_->mutex);
    return state_->accountOf(user).notes;
}

void NoteStoreServer::setUsage(const std::string& user, const edam::Accounting& accounting, bool premium,
                               int64_t uploaded)
{
    std::lock_guard lock(state_->mutex);
    Account& a = state_->accountOf(user);
    a.accounting = accounting;
    a.premium = premium;
    a.uploaded = uploaded;
}

void NoteStoreServer::setFindNotesCap(int cap)
{
    std::lock_guard lock(state_->mutex);
    state_->findNotesCap = cap;
}

void NoteStoreServer::setVersionAccepted(bool accepted)
{
    std::lock_guard lock(state_->mutex);
    state_->versionAccepted = accepted;
}

void NoteStoreServer::injectFault(const std::string& method, const Fault& fault)
{
    std::lock_guard lock(state_->mutex);
    state_->faults[method].push_back(fault);
}

void NoteStoreServer::clearFaults()
{
    std::lock_guard lock(state_->mutex);
    state_->faults.clear();
}

void NoteStoreServer::expireTokens(const std::string& user)
{
    std::lock_guard lock(state_->mutex);
    for (auto& [token, info] : state_->tokens)
        if (info.user == user) info.expired = true;
}

std::vector<JournalEntry> NoteStoreServer::journal() const
{
    std::lock_guard lock(state_->mutex);
    return {state_->journal.begin(), state_->journal.end()};
}

int NoteStoreServer::callCount(const std::string& method) const
{
    std::lock_guard lock(state_->mutex);
    const auto it = state_->callCounts.find(method);
    return it == state_->callCounts.end() ? 0 : it->second;
}

void NoteStoreServer::clearJournal()
{
    std::lock_guard lock(state_->mutex);
    state_->journal.clear();
    state_->callCounts.clear();
}

}  // namespace notestore
