// The local service checks what it receives as the real service does.
#include <functional>

#include "NoteServiceClients.h"
#include "SessionFixture.h"

namespace {

using ServerChecksTest = SessionFixture;

TEST_F(ServerChecksTest, RefusesMalformedNotes)
{
    struct Case {
        const char* name;
        std::function<void(edam::Note&)> spoil;
        edam::EDAMErrorCode::type code;
        const char* parameter;
    };
    const std::vector<Case> cases = {
        {"tab in title", [](edam::Note& n) { n.title = "Taro\tYamada"; }, edam::EDAMErrorCode::BAD_DATA_FORMAT,
         "Note.title"},
        {"line feed in title", [](edam::Note& n) { n.title = "Taro\nYamada"; }, edam::EDAMErrorCode::BAD_DATA_FORMAT,
         "Note.title"},
        {"leading space", [](edam::Note& n) { n.title = " Taro"; }, edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.title"},
        {"empty title", [](edam::Note& n) { n.title = ""; }, edam::EDAMErrorCode::BAD_DATA_FORMAT, "Note.title"},
        {"256 characters", [](edam::Note& n) { n.title = std::string(256, 'x'); }, edam::EDAMErrorCode::BAD_DATA_FORMAT,
         "Note.title"},
        {"body hash", [](edam::Note& n) { n.resources[0].data.bodyHash = md5("other"); },
         edam::EDAMErrorCode::BAD_DATA_FORMAT, "Resource.data.bodyHash"},
        {"body size", [](edam::Note& n) { n.resources[0].data.size = 99; }, edam::EDAMErrorCode::BAD_DATA_FORMAT,
         "Resource.data.size"},
        {"no body", [](edam::Note& n) { n.resources[0].data.__isset.body = false; }, edam::EDAMErrorCode::DATA_REQUIRED,
         "Resource.data"},
        {"bad mime", [](edam::Note& n) { n.resources[0].mime = "png"; }, edam::EDAMErrorCode::BAD_DATA_FORMAT,
         "Resource.mime"},
        {"media without resource", [](edam::Note& n) { n.content = enml("NAME:x", {hex(md5("missing"))}); },
         edam::EDAMErrorCode::ENML_VALIDATION, "en-media.hash"},
        {"not XML", [](edam::Note& n) { n.content = "<en-note>TEL:1 & 2</en-note>"; },
         edam::EDAMErrorCode::ENML_VALIDATION, "Note.content"},
        {"wrong root", [](edam::Note& n) { n.content = "<note>x</note>"; }, edam::EDAMErrorCode::ENML_VALIDATION,
         "Note.content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edam::Note note = cardNote("Taro", "png-body");
        c.spoil(note);
        try {
            session->createNote(note);
            ADD_FAILURE() << "accepted";
        } catch (const edam::EDAMUserException& e) {
            EXPECT_EQ(e.errorCode, c.code);
            EXPECT_EQ(e.parameter, c.parameter);
        }
    }
    EXPECT_TRUE(server->notes(kUser).empty());
}

TEST_F(ServerChecksTest, AcceptsGoodNotesAndKeepsWhatWasSent)
{
    edam::Note note = cardNote(std::string(255, 'y'), "png-body");
    note.content = enml("MEMO:a &amp; b", {hex(md5("png-body"))});
    const auto created = session->createNote(note);
    ASSERT_TRUE(created.has_value());
    const auto stored = server->notes(kUser);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].resources[0].data.body, "png-body");
    EXPECT_EQ(stored[0].content, note.content);
    EXPECT_EQ(stored[0].notebookGuid, server->notebooks(kUser).front().guid);
    ASSERT_EQ(server->tags(kUser).size(), 1u);
    EXPECT_EQ(server->tags(kUser)[0].name, "Scanned");
}

TEST_F(ServerChecksTest, ListingReportsTheWholeSetWhenCapped)
{
    for (int i = 0; i < 5; ++i)
        server->addNote(kUser, cardNote("Card " + std::to_string(i), "png" + std::to_string(i)));
    server->setFindNotesCap(2);
    const auto list = session->findNotes(edam::NoteFilter());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->notes.size(), 2u);
    EXPECT_EQ(list->totalNotes, 5);
    EXPECT_EQ(list->startIndex, 0);
}

TEST_F(ServerChecksTest, UnknownNotebookInFilterIsNotFound)
{
    edam::NoteFilter filter;
    filter.__set_notebookGuid("11111111-2222-4333-8444-555555555555");
    EXPECT_THROW(session->findNotes(filter), edam::EDAMNotFoundException);
}

TEST_F(ServerChecksTest, StaleTokenIsRefusedWithAuthExpired)
{
    ASSERT_TRUE(session->listTags().has_value());
    server->injectFault("listTags", notestore::Fault{notestore::FaultKind::ExpireToken});
    try {
        session->listTags();
        FAIL();
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::AUTH_EXPIRED);
    }
}

}  // namespace

namespace {

TEST_F(ServerChecksTest, JournalKeepsTheLatestCallsWithLongTextsCut)
{
    using notestore::NoteStoreServer;
    server->clearJournal();
    auto userStore = UserStoreConnection::open(server->userStoreUrl(), "journal-test", 10000, "");
    const int calls = static_cast<int>(NoteStoreServer::kJournalEntries) + 3;
    for (int i = 0; i < calls - 1; ++i)
        ASSERT_TRUE(userStore->client->checkVersion("call-" + std::to_string(i), 1, 21)) << i;
    std::string longName;
    for (int i = 0; i < 2000; ++i)
        longName += "\u20ac";  // three bytes each: the cut must not split one
    ASSERT_TRUE(userStore->client->checkVersion(longName, 1, 21));

    const auto journal = server->journal();
    ASSERT_EQ(journal.size(), NoteStoreServer::kJournalEntries);
    EXPECT_EQ(server->callCount("checkVersion"), calls);
    EXPECT_EQ(journal.front().argument, "call-3");
    EXPECT_EQ(journal[journal.size() - 2].argument, "call-" + std::to_string(calls - 2));
    EXPECT_EQ(journal.back().argument, longName.substr(0, 1023));
    EXPECT_LE(journal.back().argument.size(), NoteStoreServer::kJournalTextBytes);

    server->clearJournal();
    EXPECT_TRUE(server->journal().empty());
    EXPECT_EQ(server->callCount("checkVersion"), 0);
}

}  // namespace
