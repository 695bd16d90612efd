#include "SyncFixture.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include "DaoEvNote.h"

namespace {

QImage photo(Qt::GlobalColor colour)
{
    QImage img(64, 40, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

std::string noteOf(notestore::NoteStoreServer& server, const std::string& user, const QString& guid, edam::Note& out)
{
    for (const edam::Note& n : server.notes(user)) {
        if (n.guid == guid.toStdString()) {
            out = n;
            return n.guid;
        }
    }
    return {};
}

}  // namespace

using UploadTest = SyncFixture;

TEST_F(UploadTest, NewCardCreatesOneNoteAndLaterSavesUpdateIt)
{
    const std::string notebook = server->addNotebook(kUser, "Cards");
    chooseNotebook("Cards");
    auto card = std::make_shared<EvNote>();
    card->setName0(QStringLiteral("山田"));
    card->setName1(QStringLiteral("太郎"));
    card->setCompany(QStringLiteral("Acme\x01 Corp"));
    card->setTel(QStringLiteral("03-1234-5678"));
    card->setTags(QStringList{"Scanned"});
    ASSERT_TRUE(card->addImage(photo(Qt::blue)));
    QSignalSpy sent(&Notifications::instance(), &Notifications::noteDidSendToEvernote);

    ASSERT_TRUE(card->sendToEvernote());
    ASSERT_TRUE(EvNote::isServiceGuid(card->guid()));
    EXPECT_EQ(sent.size(), 1);
    edam::Note note;
    ASSERT_FALSE(noteOf(*server, kUser, card->guid(), note).empty());
    EXPECT_EQ(note.title, "山田太郎_Acme Corp");
    EXPECT_EQ(note.notebookGuid, notebook);
    EXPECT_NE(note.content.find("03-1234-5678"), std::string::npos);
    ASSERT_EQ(note.resources.size(), 1u);

    card->setTel(QStringLiteral("03-9999-0000"));
    ASSERT_TRUE(card->sendToEvernote());
    EXPECT_EQ(server->notes(kUser).size(), 1u);
    EXPECT_EQ(calls("createNote"), 1);
    EXPECT_EQ(calls("updateNote"), 1);
    noteOf(*server, kUser, card->guid(), note);
    EXPECT_NE(note.content.find("03-9999-0000"), std::string::npos);
    EXPECT_EQ(note.resources.size(), 1u);
}

TEST_F(UploadTest, TitlesFollowTheServiceRules)
{
    struct Case {
        const char* name0;
        const char* name1;
        const char* company;
        QString want;
    };
    const QString longCompany(300, QLatin1Char('x'));
    const Case cases[] = {
        {"Smith", nullptr, "Acme", "Smith_Acme"}, {nullptr, "John", nullptr, "John_"},
        {nullptr, nullptr, nullptr, "_"},         {" \t\u3000Ito", "\u3000", "Co\u3000 ", "Ito\u3000_Co"},
        {"A\nB", nullptr, "C\x7f", "AB_C"},
    };
    for (const Case& c : cases) {
        EvNote card;
        if (c.name0) card.setName0(QString::fromUtf8(c.name0));
        if (c.name1) card.setName1(QString::fromUtf8(c.name1));
        if (c.company) card.setCompany(QString::fromUtf8(c.company));
        EXPECT_EQ(card.noteTitle(), c.want) << c.want.toStdString();
    }
    EvNote card;
    card.setCompany(longCompany);
    EXPECT_EQ(card.noteTitle().size(), 255);
}

TEST_F(UploadTest, FavouriteChangesOnlyTheTags)
{
    server->addNotebook(kUser, "Cards");
    chooseNotebook("Cards");
    auto card = std::make_shared<EvNote>();
    card->setCompany("Fav Co");
    card->setTags(QStringList{"Scanned"});
    ASSERT_TRUE(card->addImage(photo(Qt::green)));
    ASSERT_TRUE(card->sendToEvernote());
    edam::Note before;
    noteOf(*server, kUser, card->guid(), before);
    QSignalSpy changed(&Notifications::instance(), &Notifications::noteDidChangeFavorited);

    card->setFavorited(true);
    EXPECT_EQ(changed.size(), 1);
    edam::Note after;
    noteOf(*server, kUser, card->guid(), after);
    EXPECT_EQ(after.content, before.content);
    EXPECT_EQ(after.title, before.title);
    ASSERT_EQ(after.resources.size(), 1u);
    EXPECT_EQ(after.resources[0].data.bodyHash, before.resources[0].data.bodyHash);
    EXPECT_EQ(after.tagGuids.size(), 2u);

    const int updates = calls("updateNote");
    card->setFavorited(true);  // already a favourite: nothing at all
    EXPECT_EQ(calls("updateNote"), updates);
    EXPECT_EQ(changed.size(), 1);

    // A card that never reached the service makes no call.
    server->clearJournal();
    EvNote local;
    local.setFavorited(true);
    EXPECT_TRUE(local.isFavorited());
    EXPECT_TRUE(server->journal().empty());
}

TEST_F(UploadTest, DownloadNamesPhotosByPositionAndSkipsOtherResources)
{
    auto resource = [](const std::string& body, const std::string& mime) {
        edam::Resource r;
        edam::Data d;
        d.__set_body(body);
        d.__set_bodyHash(md5(body));
        d.__set_size(int32_t(body.size()));
        r.__set_data(d);
        r.__set_mime(mime);
        return r;
    };
    edam::Note n;
    n.__set_title("Mixed");
    n.__set_resources({resource("%PDF-1", "application/pdf"), resource("jpeg-bytes", "image/jpeg"),
                       resource("png-bytes", "image/png"), resource("gif-bytes", "image/gif")});
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>COMPANY:Mixed\n";
    for (const auto& r : n.resources)
        content += "<en-media type=\"" + r.mime + "\" hash=\"" + hex(r.data.bodyHash) + "\"/>";
    n.__set_content(content + "</en-note>");
    const QString guid = QString::fromStdString(server->addNote(kUser, n));

    edam::Note listed;
    listed.__set_guid(guid.toStdString());
    listed.__set_title("Mixed");
    const auto card = EvNote::initWithEDAMNote(listed);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isIncomplete());
    EXPECT_EQ(card->company(), "Mixed");
    EXPECT_EQ(card->photoFileNames(), (QStringList{guid + "_1.jpg", guid + "_2.png"}));

    EvNote downloaded = *card;
    ASSERT_TRUE(downloaded.loadPhotosFromEverNote());
    EXPECT_EQ(downloaded.photoFileNames(), card->photoFileNames());
    QFile jpeg(AppPaths::documentPath(guid + "_1.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    EXPECT_EQ(jpeg.readAll(), QByteArray("jpeg-bytes"));
    EXPECT_FALSE(QFile::exists(AppPaths::documentPath(guid + "_0.jpg")));
    EXPECT_FALSE(QFile::exists(AppPaths::documentPath(guid + "_3.jpg")));
}

TEST_F(UploadTest, HostileGuidIsRefusedBeforeAnyCall)
{
    for (const char* guid : {"../../x", "ABCDEF01-0000-0000-0000-000000000000", "", "a/b"}) {
        edam::Note listed;
        listed.__set_guid(guid);
        EXPECT_FALSE(EvNote::initWithEDAMNote(listed)) << guid;
        EvNote card;
        card.setGuid(QString::fromLatin1(guid));
        EXPECT_FALSE(card.loadPhotosFromEverNote()) << guid;
    }
    EXPECT_TRUE(server->journal().empty());
}

TEST_F(UploadTest, UpdateAfterClearedPhotosFetchesThemFirst)
{
    server->addNotebook(kUser, "Cards");
    chooseNotebook("Cards");
    auto card = std::make_shared<EvNote>();
    card->setCompany("Keep Co");
    ASSERT_TRUE(card->addImage(photo(Qt::red)));
    ASSERT_TRUE(card->addImage(photo(Qt::yellow)));
    ASSERT_TRUE(card->sendToEvernote());
    // the names of the downloaded photos, as a sync would store them
    ASSERT_TRUE(card->loadPhotosFromEverNote());
    ASSERT_TRUE(card->saveToLocal());
    common->setLocalNotes({card});
    common->clearCache();
    ASSERT_FALSE(QFile::exists(card->photoPath(0)));

    card->setMemo("edited");
    ASSERT_TRUE(card->sendToEvernote());
    edam::Note note;
    noteOf(*server, kUser, card->guid(), note);
    EXPECT_EQ(note.resources.size(), 2u);
    EXPECT_TRUE(QFile::exists(card->photoPath(0)));

    // photos that cannot be fetched: the update is refused and the note keeps them
    common->clearCache();
    server->injectFault("getNote", {notestore::FaultKind::SystemError, 4, 0, 1, -1});
    const int updates = calls("updateNote");
    card->setMemo("lost?");
    EXPECT_FALSE(card->sendToEvernote());
    EXPECT_EQ(calls("updateNote"), updates);
    server->clearFaults();
    noteOf(*server, kUser, card->guid(), note);
    EXPECT_EQ(note.resources.size(), 2u);
}

TEST_F(UploadTest, FailedUploadIsReportedAsFailed)
{
    using notestore::FaultKind;
    server->addNotebook(kUser, "Cards");
    chooseNotebook("Cards");
    struct Case {
        const char* what;
        bool existing;
        const char* method;
        notestore::Fault fault;
        bool notified;  // only once the create or update itself was sent
        const char* alert;
    };
    const Case cases[] = {
        {"create refused", false, "createNote", {FaultKind::UserError, 7}, true, "Error happens"},
        {"create hits a system error", false, "createNote", {FaultKind::SystemError, 4}, true, "Error happens"},
        {"note gone before the update", true, "updateNote", {FaultKind::NotFound}, true, "Data error happens"},
        {"update hits a system error", true, "updateNote", {FaultKind::SystemError, 12}, true, "Error happens"},
        {"connection dropped during the update", true, "updateNote", {FaultKind::Drop}, true, "Error happens"},
        {"note to update cannot be read", true, "getNote", {FaultKind::SystemError, 4}, false, "Error happens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = std::make_shared<EvNote>();
        card->setCompany(QString::fromLatin1(c.what));
        ASSERT_TRUE(card->addImage(photo(Qt::cyan)));
        if (c.existing) {
            ASSERT_TRUE(card->sendToEvernote());
        }
        alerts->clear();
        server->injectFault(c.method, c.fault);
        QSignalSpy sent(&Notifications::instance(), &Notifications::noteDidSendToEvernote);
        card->setMemo("changed");

        EXPECT_FALSE(card->sendToEvernote());
        server->clearFaults();
        EXPECT_EQ(sent.size(), c.notified ? 1 : 0);
        const auto shown = alerts->alerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].message, QString::fromLatin1(c.alert));
    }
}

TEST_F(UploadTest, OnlyAnExpiredTokenAlertSignsOut)
{
    struct Case {
        bool user;  // user exception, else system exception
        int code;
        bool jp;
        bool signsOut;
        const char* message;
    };
    const Case cases[] = {
        {true, 9, true, true, "トークン期限が切れました"},   {true, 9, false, true, "Error happens"},
        {true, 8, true, false, "権限エラーが発生しました"},  {true, 7, false, false, "Error happens"},
        {false, 9, true, false, "トークン期限が切れました"}, {false, 9, false, false, "Error happens"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.user ? " user" : " system") + (c.jp ? " ja" : " en"));
        ASSERT_TRUE(session->listNotebooks());
        ASSERT_TRUE(session->hasAuthToken());
        common->setPreferredLanguages(QStringList{c.jp ? "ja" : "en"});
        alerts->clear();
        if (c.user) {
            edam::EDAMUserException e;
            e.errorCode = edam::EDAMErrorCode::type(c.code);
            common->showUserException(e);
        } else {
            edam::EDAMSystemException e;
            e.errorCode = edam::EDAMErrorCode::type(c.code);
            common->showSysException(e);
        }
        EXPECT_EQ(session->hasAuthToken(), !c.signsOut);
        ASSERT_EQ(alerts->alerts().size(), 1u);
        EXPECT_EQ(alerts->alerts()[0].message, QString::fromUtf8(c.message));
    }
}

TEST_F(UploadTest, HostileGuidNamesNoFileAndReachesNoCall)
{
    for (const char* guid : {"../../x", "0badc0de-0000-4000-8000-00000000000/", "..\\x"}) {
        SCOPED_TRACE(guid);
        auto card = std::make_shared<EvNote>();
        card->setGuid(QString::fromLatin1(guid));
        card->setPhotoFileNames(QStringList{QString::fromLatin1(guid) + "_0.jpg"});
        EXPECT_TRUE(card->photoPath(0).isEmpty());
        EXPECT_FALSE(card->sendToEvernote());
        card->setDeleted(true);
        EXPECT_TRUE(card->sendToEvernote());
        card->setFavorited(true);
    }
    EXPECT_TRUE(server->journal().empty());
}
