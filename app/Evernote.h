#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "NoteServiceClients.h"
#include "NoteServiceConfig.h"

class AlertPresenter;
class Credentials;

// The one session with the note service. Every operation signs in first when no token is
// held, then makes one note-store call. Calls are serialised; exceptions of the service and
// of the protocol runtime reach the caller, except those of the sign-in itself.
class Evernote {
public:
    static constexpr const char* kClientName = "Marnolo";
    static constexpr const char* kClientVersion = "1.00";

    static Evernote& sharedInstance();

    Evernote();
    virtual ~Evernote();
    Evernote(const Evernote&) = delete;
    Evernote& operator=(const Evernote&) = delete;

    // Wiring by start-up (or a test).
    void setConfig(const NoteServiceConfig& config);
    NoteServiceConfig config() const;
    void setCredentials(std::shared_ptr<Credentials> credentials);
    void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

    void connect();
    bool connectCheck();
    void logout();
    void getUsage();

    std::optional<std::vector<edam::Notebook>> listNotebooks();
    std::optional<edam::NoteList> findNotes(const edam::NoteFilter& filter);
    std::optional<edam::Note> getNote(const std::string& guid);
    std::optional<edam::Note> getNote2(const std::string& guid);
    std::optional<std::string> getContent(const std::string& guid);
    std::optional<std::vector<std::string>> getTagNames(const std::string& guid);
    std::optional<edam::Note> createNote(const edam::Note& note);  // the created note, with its GUID
    void updateNote(const edam::Note& note);
    void deleteNote(const std::string& guid);
    void createNoteBook(const edam::Notebook& notebook);
    std::optional<std::vector<edam::Tag>> listTags();
    std::optional<edam::Tag> createTag(const edam::Tag& tag);
    std::optional<int32_t> updateTag(const edam::Tag& tag);
    std::optional<int32_t> deleteTag(const std::string& guid);

    // Session state.
    bool hasAuthToken() const;
    std::string noteStoreUri() const;
    std::optional<edam::User> user() const;
    bool hasNoteStore() const;
    int noteStoreTimeoutMs() const;  // time-out of the current note-store client; 0 when none
    bool bPremium() const;
    int64_t currentLimit() const;
    int64_t limitEnds() const;
    int64_t nextLimit() const;
    int64_t uploaded() const;

    std::string userAgent() const;

private:
    struct SignIn {
        bool versionRefused = false;
    };
    // Shows the refused-version alert when it leaves scope, after the session is released.
    struct VersionAlertAfter {
        Evernote& session;
        const SignIn& signIn;
        ~VersionAlertAfter();
    };
    SignIn connectLocked();
    void openNoteStoreLocked(int timeoutMs);
    void showVersionAlert();
    template <class F>
    auto withNoteStore(F&& call) -> decltype(call(std::declval<edam::NoteStoreClient&>(), std::string()));

    template <class F>
    auto callNoteStoreLocked(F&& call) -> decltype(call(std::declval<edam::NoteStoreClient&>(), std::string()));

    mutable std::mutex mutex_;
    NoteServiceConfig config_;
    std::shared_ptr<Credentials> credentials_;
    std::shared_ptr<AlertPresenter> alerts_;

    std::optional<std::string> authToken_;
    std::string noteStoreUri_;
    std::unique_ptr<NoteStoreConnection> noteStore_;
    std::optional<edam::User> user_;
    bool bPremium_ = false;
    int64_t currentLimit_ = 0;
    int64_t limitEnds_ = 0;
    int64_t nextLimit_ = 0;
    int64_t uploaded_ = 0;
};
