#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BoundedHttpServer.h"
#include "NoteStore.h"
#include "UserStore.h"
#include "notestore_constants.h"

namespace notestore {

// Faults the server injects into the calls of one method.
enum class FaultKind {
    UserError,    // EDAMUserException with `code`
    SystemError,  // EDAMSystemException with `code`
    NotFound,     // EDAMNotFoundException
    Drop,         // the connection is shut down without an answer
    Slow,         // the answer is held back `delayMs` milliseconds
    ExpireToken,  // every token of the account expires before the call is served
};

struct Fault {
    FaultKind kind = FaultKind::UserError;
    int code = 0;
    int delayMs = 0;
    int skip = 0;   // calls that pass untouched before the fault fires
    int times = 1;  // how often it fires; negative: every call from then on
};

struct JournalEntry {
    std::string method;
    std::string user;      // account of the token (or the name given to authenticate)
    std::string argument;  // main argument: a GUID, a title, a name
};

// A local note service on loopback: user store and note store of interface 1.21, served over
// HTTP (or HTTPS with the given certificate) from memory.
class NoteStoreServer {
public:
    struct Options {
        int userStorePort = 0;  // 0: any free port
        std::string certFile;   // both set: serve HTTPS
        std::string keyFile;
        std::string host = "127.0.0.1";
        std::string consumerKey;  // empty: any non-empty key is accepted
        std::string consumerSecret;
        ServerLimits limits;  // per store: connections, time-outs, message sizes
    };

    NoteStoreServer();
    explicit NoteStoreServer(Options options);
    ~NoteStoreServer();
    NoteStoreServer(const NoteStoreServer&) = delete;
    NoteStoreServer& operator=(const NoteStoreServer&) = delete;

    void start();  // throws std::runtime_error when it cannot listen
    void stop();

    std::string userStoreUrl() const;
    std::string noteStoreUrl() const;

    // Accounts and their data.
    void addAccount(const std::string& user, const std::string& password);
    std::string addNotebook(const std::string& user, const std::string& name);
    std::string addTag(const std::string& user, const std::string& name);
    std::string addNote(const std::string& user, const edam::Note& note);  // checked like createNote
    std::vector<edam::Notebook> notebooks(const std::string& user) const;
    std::vector<edam::Tag> tags(const std::string& user) const;
    std::vector<edam::Note> notes(const std::string& user) const;  // with content and bodies
    void setUsage(const std::string& user, const edam::Accounting& accounting, bool premium, int64_t uploaded);
    void setFindNotesCap(int cap);  // answer at most this many notes per listing (0: no cap)

    // Behaviour.
    void setVersionAccepted(bool accepted);
    void injectFault(const std::string& method, const Fault& fault);
    void clearFaults();
    void expireTokens(const std::string& user);

    // Call journal: the latest kJournalEntries calls, each text cut to kJournalTextBytes bytes.
    // callCount counts every call since the last clearJournal.
    static constexpr size_t kJournalEntries = 4096;
    static constexpr size_t kJournalTextBytes = 1024;
    std::vector<JournalEntry> journal() const;
    int callCount(const std::string& method) const;
    void clearJournal();

    struct State;

private:
    Options options_;
    std::shared_ptr<State> state_;
    struct Running;
    std::unique_ptr<Running> running_;
};

}  // namespace notestore
