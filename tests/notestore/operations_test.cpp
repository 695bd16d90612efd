// Every session operation against the local service, and how each kind of failure reaches
// the caller.
#include <functional>

#include <thrift/TApplicationException.h>
#include <thrift/transport/TTransportException.h>

#include "SessionFixture.h"

using notestore::Fault;
using notestore::FaultKind;

namespace {

using OperationsTest = SessionFixture;

TEST_F(OperationsTest, NotebooksAndNotes)
{
    edam::Notebook nb;
    nb.__set_name("Cards");
    session->createNoteBook(nb);
    const auto notebooks = session->listNotebooks();
    ASSERT_TRUE(notebooks.has_value());
    std::string cards;
    for (const auto& n : *notebooks)
        if (n.name == "Cards") cards = n.guid;
    ASSERT_EQ(cards.size(), 36u);

    const auto created = session->createNote(cardNote("Taro Yamada_Acme", "png-bytes-1", cards));
    ASSERT_TRUE(created.has_value());
    ASSERT_EQ(created->guid.size(), 36u);
    const std::string guid = created->guid;
    server->addNote(kUser, cardNote("Elsewhere", "png-bytes-2"));  // default notebook

    edam::NoteFilter filter;
    filter.__set_notebookGuid(cards);
    const auto list = session->findNotes(filter);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->notes.size(), 1u);
    EXPECT_EQ(list->totalNotes, 1);
    EXPECT_EQ(list->notes[0].guid, guid);
    EXPECT_FALSE(list->notes[0].__isset.content);
    ASSERT_EQ(list->notes[0].resources.size(), 1u);
    EXPECT_EQ(list->notes[0].resources[0].mime, "image/png");
    EXPECT_FALSE(list->notes[0].resources[0].data.__isset.body);
    EXPECT_EQ(session->findNotes(edam::NoteFilter())->notes.size(), 2u);

    const auto full = session->getNote(guid);
    ASSERT_TRUE(full.has_value());
    EXPECT_TRUE(full->__isset.content);
    ASSERT_EQ(full->resources.size(), 1u);
    EXPECT_EQ(full->resources[0].data.body, "png-bytes-1");
    EXPECT_EQ(full->resources[0].data.bodyHash, md5("png-bytes-1"));
    EXPECT_EQ(full->resources[0].attributes.fileName, "card_0.png");

    const auto light = session->getNote2(guid);
    ASSERT_TRUE(light.has_value());
    EXPECT_TRUE(light->__isset.content);
    EXPECT_FALSE(light->resources[0].data.__isset.body);
    EXPECT_EQ(light->resources[0].data.bodyHash, md5("png-bytes-1"));

    EXPECT_NE(session->getContent(guid)->find("NAME:Taro Yamada_Acme"), std::string::npos);
    EXPECT_EQ(*session->getTagNames(guid), std::vector<std::string>{"Scanned"});

    edam::Note change;
    change.__set_guid(guid);
    change.__set_title("Taro Yamada_Acme Ltd");
    change.__set_tagNames({"Scanned", "Favorites"});
    session->updateNote(change);
    const auto updated = session->getNote(guid);
    EXPECT_EQ(updated->title, "Taro Yamada_Acme Ltd");
    EXPECT_EQ(updated->resources.size(), 1u);  // unset resources stay
    EXPECT_EQ(session->getTagNames(guid)->size(), 2u);

    session->deleteNote(guid);
    EXPECT_EQ(session->findNotes(filter)->notes.size(), 0u);
    EXPECT_EQ(server->callCount("deleteNote"), 1);
}

TEST_F(OperationsTest, Tags)
{
    edam::Tag tag;
    tag.__set_name("Clients");
    const auto created = session->createTag(tag);
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->name, "Clients");

    edam::Tag renamed = *created;
    renamed.__set_name("Customers");
    EXPECT_TRUE(session->updateTag(renamed).has_value());
    auto tags = session->listTags();
    ASSERT_EQ(tags->size(), 1u);
    EXPECT_EQ((*tags)[0].name, "Customers");

    EXPECT_TRUE(session->deleteTag(created->guid).has_value());
    EXPECT_TRUE(session->listTags()->empty());
}

// What a caller's catch chain in the documented order (user, system, not found, then the
// runtime's base exception) sees.
enum class Kind { User, System, NotFound, Base, None };

Kind caught(const std::function<void()>& call)
{
    try {
        call();
    } catch (const edam::EDAMUserException&) {
        return Kind::User;
    } catch (const edam::EDAMSystemException&) {
        return Kind::System;
    } catch (const edam::EDAMNotFoundException&) {
        return Kind::NotFound;
    } catch (const apache::thrift::TException&) {
        return Kind::Base;
    }
    return Kind::None;
}

TEST_F(OperationsTest, EveryFailureKindReachesTheCallerOfEveryOperation)
{
    const std::string guid = server->addNote(kUser, cardNote("Card", "png"));
    const std::string tagGuid = server->tags(kUser).front().guid;
    edam::Tag tag;
    tag.__set_guid(tagGuid);
    tag.__set_name("Renamed");
    edam::Tag newTag;
    newTag.__set_name("New");
    edam::Notebook notebook;
    notebook.__set_name("Another");
    edam::Note update;
    update.__set_guid(guid);
    update.__set_title("Card");

    struct Operation {
        const char* method;
        std::function<void()> call;
        bool declaresNotFound;
    };
    const std::vector<Operation> operations = {
        {"listNotebooks", [&] { session->listNotebooks(); }, false},
        {"findNotes", [&] { session->findNotes(edam::NoteFilter()); }, true},
        {"getNote", [&] { session->getNote(guid); }, true},
        {"getNote", [&] { session->getNote2(guid); }, true},
        {"getNoteContent", [&] { session->getContent(guid); }, true},
        {"getNoteTagNames", [&] { session->getTagNames(guid); }, true},
        {"createNote", [&] { session->createNote(cardNote("Other", "png2")); }, true},
        {"updateNote", [&] { session->updateNote(update); }, true},
        {"deleteNote", [&] { session->deleteNote(guid); }, true},
        {"createNotebook", [&] { session->createNoteBook(notebook); }, false},
        {"listTags", [&] { session->listTags(); }, false},
        {"createTag", [&] { session->createTag(newTag); }, true},
        {"updateTag", [&] { session->updateTag(tag); }, true},
        {"expungeTag", [&] { session->deleteTag(tagGuid); }, true},
    };
    ASSERT_TRUE(session->connectCheck());
    for (const auto& op : operations) {
        SCOPED_TRACE(op.method);
        struct Case {
            Fault fault;
            Kind expected;
        };
        const std::vector<Case> cases = {
            {Fault{FaultKind::UserError, edam::EDAMErrorCode::PERMISSION_DENIED}, Kind::User},
            {Fault{FaultKind::SystemError, edam::EDAMErrorCode::SHARD_UNAVAILABLE}, Kind::System},
            // Undeclared on the method: the service answers with an application exception.
            {Fault{FaultKind::NotFound}, op.declaresNotFound ? Kind::NotFound : Kind::Base},
            {Fault{FaultKind::Drop}, Kind::Base},
        };
        for (const auto& c : cases) {
            server->injectFault(op.method, c.fault);
            EXPECT_EQ(caught(op.call), c.expected) << "fault " << static_cast<int>(c.fault.kind);
            server->clearFaults();
        }
    }
    // Failures of the calls never cost the sign-in.
    EXPECT_EQ(server->callCount("authenticate"), 1);
    EXPECT_EQ(caught([&] { session->getContent(guid); }), Kind::None);
}

TEST_F(OperationsTest, ServiceRefusalsReachTheCaller)
{
    const std::string guid = server->addNote(kUser, cardNote("Card", "png"));
    server->addNotebook(kUser, "Food");
    server->addTag(kUser, "Clients");
    edam::Notebook food;
    food.__set_name("food");
    edam::Tag clients;
    clients.__set_name("CLIENTS");

    try {
        session->getNote("0badc0de-0000-4000-8000-000000000000");
        FAIL();
    } catch (const edam::EDAMNotFoundException& e) {
        EXPECT_EQ(e.identifier, "Note.guid");
        EXPECT_EQ(e.key, "0badc0de-0000-4000-8000-000000000000");
    }
    try {
        session->createNoteBook(food);
        FAIL();
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::DATA_CONFLICT);
        EXPECT_EQ(e.parameter, "Notebook.name");
    }
    try {
        session->createTag(clients);
        FAIL();
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::DATA_CONFLICT);
        EXPECT_EQ(e.parameter, "Tag.name");
    }
    session->deleteNote(guid);
    try {
        session->deleteNote(guid);
        FAIL();
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::DATA_CONFLICT);
    }
}

}  // namespace
