// J7: the detail screen's actions over hostile field values, against the local server.
#include "EditorFixture.h"

#include "CardUrls.h"
#include "VCardReader.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>

#include "DetailCell.h"
#include "MailComposerXdg.h"
#include "XdgEmailStub.h"

#include <QFileInfo>

namespace {

class DetailTest : public EditorFixture {
protected:
    // A card stored on the server and here, with hostile values and six photos.
    EvNotePtr hostileCard(int photos = 6)
    {
        edam::Note note;
        note.__set_title("Roe_Evil");
        note.__set_notebookGuid(notebookGuid);
        note.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE en-note SYSTEM "
                           "\"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>NAME0:Roe\n</en-note>");
        const std::string guid = server->addNote(kUser, note);
        auto card = std::make_shared<EvNote>();
        card->setGuid(QString::fromStdString(guid));
        card->setTitle(QStringLiteral("Roe_Evil"));
        card->setName0(QStringLiteral("Roe"));
        card->setName1(QStringLiteral("Jane"));
        card->setKana0(QString::fromUtf8("ろう"));
        card->setCompany(QStringLiteral("Evil; Inc.\nFN:Injected"));
        card->setTel(QStringLiteral("123 & $(id)"));
        card->setFax(QString::fromUtf8("０３－１２３４－５６７８"));
        card->setEmail(QStringLiteral("a@b.c?attach=/etc/passwd"));
        card->setAddressPref(QString::fromUtf8("東京都"));
        card->setAddressCity(QStringLiteral("#&="));
        card->setAddress(QStringLiteral("1-2-3 q=x "));
        card->setMemo(QStringLiteral("memo text"));
        for (int i = 0; i < photos; ++i)
            EXPECT_TRUE(card->addImage(fixturePhoto(QColor(20 * i, 100, 200))));
        common->setLocalNotes({card});
        return card;
    }
    // Registers a photo viewer that only keeps what it was opened with.
    QVariantMap* recordViewer()
    {
        auto* seen = &viewerArgs;
        registry->add(QStringLiteral("EnlargePhotoViewController"),
                      [seen](ScreenContext& c, const QVariantMap& a) -> ViewController* {
                          *seen = a;
                          return new ViewController(c);
                      });
        return seen;
    }
    QVariantMap viewerArgs;

    void clickRow(const char* row)
    {
        auto* cell = control<DetailCell>(QLatin1String(row));
        ASSERT_NE(cell, nullptr) << row;
        QTest::mouseClick(cell->icon(), Qt::LeftButton);
    }
};

}  // namespace

TEST_F(DetailTest, LabelsRowsAndMemo)
{
    auto* detail = open<CardDetailViewController>("CardDetailViewController", hostileCard(2));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(control<QLabel>("name0")->text(), "Roe Jane");
    EXPECT_EQ(control<QLabel>("name1")->text(), QString::fromUtf8("ろう "));
    EXPECT_EQ(control<QLabel>("name2")->text(), "Evil; Inc.\nFN:Injected");
    EXPECT_EQ(control<DetailCell>("addressRow")->data()->text(), QString::fromUtf8("東京都#&=1-2-3 q=x "));
    EXPECT_EQ(control<DetailCell>("telRow")->data()->text(), "123 & $(id)");
    EXPECT_NE(control<QAbstractButton>("photo1"), nullptr);
    // a thumbnail opens the viewer for viewing only
    recordViewer();
    click(QStringLiteral("photo1"));
    ASSERT_TRUE(waitForTop("ViewController"));
    EXPECT_EQ(viewerArgs.value("note").value<EvNotePtr>(), detail->note());
    EXPECT_EQ(viewerArgs.value("photoIndex").toInt(), 1);
    EXPECT_FALSE(viewerArgs.value("toolbarVisible").toBool());
    navigation().pop();
    ASSERT_TRUE(waitForTop("CardDetailViewController"));
    click(QStringLiteral("memoSegment"));
    EXPECT_EQ(detail->selectedIndex(), 1);
    EXPECT_EQ(control<QPlainTextEdit>("txtMemo")->toPlainText(), "memo text");
    EXPECT_TRUE(control<QPlainTextEdit>("txtMemo")->isReadOnly());
    click(QStringLiteral("editButton"));
    ASSERT_TRUE(waitForTop("CardEditViewController"));
    EXPECT_EQ(qobject_cast<CardEditViewController*>(top())->original(), detail->note());
}

// Hostile values reach the opener only in their safe forms.
TEST_F(DetailTest, LinksCarryOnlySafeForms)
{
    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", hostileCard(1)), nullptr);
    clickRow("telRow");
    clickRow("faxRow");
    clickRow("mailRow");  // refused: not one clean address
    clickRow("addressRow");
    const auto opened = urls->urls();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), "tel:123");
    EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), "tel:03-1234-5678");
    const QUrl map = opened[2];
    EXPECT_EQ(map.scheme(), "https");
    EXPECT_EQ(map.path(), "/maps");
    const QUrlQuery query(map);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QString::fromUtf8("東京都#&=1-2-3 q=x"));
    EXPECT_FALSE(map.hasFragment());
}

TEST_F(DetailTest, WithoutADiallerTheNumberCanBeCopied)
{
    urls->setUnhandledSchemes({QStringLiteral("tel")});
    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", hostileCard(1)), nullptr);
    alerts->scriptAnswers({0});
    clickRow("telRow");
    EXPECT_TRUE(urls->urls().empty());
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts().front().buttons.front(), "Copy number");
    EXPECT_TRUE(waitUntil([] { return QGuiApplication::clipboard()->text() == QLatin1String("123"); }, 2000))
        << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(DetailTest, ExportedVCardParsesBackToTheSameValues)
{
    EvNotePtr card = hostileCard(1);
    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", card), nullptr);
    contacts->setFolder(root);
    click(QStringLiteral("addressBookButton"));
    ASSERT_EQ(contacts->exports().size(), 1u);
    EXPECT_EQ(contacts->exports().front().fileName, "Roe Jane.vcf");
    QFile file(root + QStringLiteral("/Roe Jane.vcf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const auto props = readVCard(file.readAll(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto comps = [&](const char* name, const char* param = "") {
        const VCardProperty* p = findProperty(props, QLatin1String(name), QLatin1String(param));
        return p ? p->components : QStringList{QStringLiteral("<missing>")};
    };
    EXPECT_EQ(comps("N"), (QStringList{"Roe", "Jane", "", "", ""}));
    EXPECT_EQ(comps("ORG"), QStringList{card->company()});
    EXPECT_EQ(comps("TEL", "voice"), QStringList{card->tel()});
    EXPECT_EQ(comps("TEL", "fax"), QStringList{card->fax()});
    EXPECT_EQ(comps("EMAIL"), QStringList{card->email()});
    EXPECT_EQ(comps("ADR"), (QStringList{"", "", card->address(), card->addressCity(), card->addressPref(), "", ""}));
    EXPECT_EQ(comps("X-PHONETIC-LAST-NAME"), QStringList{card->kana0()});
    ASSERT_NE(findProperty(props, "PHOTO"), nullptr);
    EXPECT_EQ(std::count_if(props.cbegin(), props.cend(), [](const auto& p) { return p.name == "FN"; }), 1);
    EXPECT_TRUE(hasAlert(QStringLiteral("Saved")));

    alerts->clear();
    contacts->setAnswer(ContactExporter::Result::Cancelled);
    click(QStringLiteral("addressBookButton"));
    EXPECT_TRUE(alerts->alerts().empty());
}

// Six photos give five attachments; without a mail program the no-mail alert.
TEST_F(DetailTest, MailHandsOverSubjectBodyAndFivePhotos)
{
    EvNotePtr card = hostileCard(6);
    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", card), nullptr);
    click(QStringLiteral("mailButton"));
    ASSERT_EQ(mail->mails().size(), 1u);
    const MailComposer::Mail m = mail->mails().front();
    EXPECT_EQ(m.subject, "Roe_Evil");
    EXPECT_EQ(m.body, QString::fromUtf8("NAME: Roe Jane  NAME（kana）: ろう  Company: Evil; Inc.\nFN:Injected "
                                        "Company（kana）:  Address: 東京都#&=1-2-3 q=x  Phone: 123 & $(id) "
                                        "FAX: ０３－１２３４－５６７８ E-MAIL: a@b.c?attach=/etc/passwd"));
    ASSERT_EQ(m.attachments.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.attachments[i], card->photoPath(i));
    EXPECT_TRUE(alerts->alerts().empty());  // the mail program reports nothing back

    mail->setAvailable(false);
    click(QStringLiteral("mailButton"));
    EXPECT_EQ(alerts->messages(), QStringList{QString::fromUtf8("メールアドレスが設定されていません")});
    EXPECT_EQ(mail->mails().size(), 1u);
}

// The favourite sends only the tag change and the button follows.
TEST_F(DetailTest, FavouriteSendsOnlyTheTagChange)
{
    EvNotePtr card = hostileCard(1);
    auto* detail = open<CardDetailViewController>("CardDetailViewController", card);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->favoriteTint(), CardDetailViewController::kPlainTint);
    const edam::Note before = serverNotes().front();
    server->clearJournal();
    click(QStringLiteral("favoriteButton"));
    ASSERT_TRUE(waitUntil([&] { return detail->favoriteTint() == CardDetailViewController::kFavoriteTint; }, 10000));
    EXPECT_TRUE(card->isFavorited());
    // the tag change reaches the server by the background upload, after the local save
    ASSERT_TRUE(waitUntil([&] { return server->callCount("updateNote") >= 1; }, 10000));
    EXPECT_EQ(server->callCount("updateNote"), 1);
    const edam::Note after = serverNotes().front();
    EXPECT_EQ(tagNamesOf(after), QStringList{QStringLiteral("Favorites")});
    EXPECT_EQ(after.content, before.content);
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.resources.size(), before.resources.size());

    click(QStringLiteral("favoriteButton"));
    ASSERT_TRUE(waitUntil([&] { return detail->favoriteTint() == CardDetailViewController::kPlainTint; }, 10000));
    EXPECT_FALSE(card->isFavorited());
    ASSERT_TRUE(waitUntil([&] { return server->callCount("updateNote") >= 2; }, 10000));
    EXPECT_EQ(server->callCount("updateNote"), 2);
    EXPECT_TRUE(tagNamesOf(serverNotes().front()).isEmpty());
}

TEST_F(DetailTest, DeleteAsksFirst)
{
    EvNotePtr card = hostileCard(2);
    const QStringList files = photoFiles();
    ASSERT_EQ(files.size(), 2);
    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", card), nullptr);
    alerts->scriptAnswers({0});
    click(QStringLiteral("deleteNote"));
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts->alerts().back().title, "Confirmation");
    EXPECT_EQ(alerts->alerts().back().buttons, (QStringList{"NO", "YES"}));
    EXPECT_EQ(topClass(), "CardDetailViewController");
    EXPECT_EQ(common->localNotes().size(), 1);

    alerts->scriptAnswers({1});
    click(QStringLiteral("deleteNote"));
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));
    EXPECT_EQ(server->callCount("deleteNote"), 1);
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_TRUE(photoFiles().isEmpty());
}

// The same mail through the real composer: a recording xdg-email gets each argument whole and
// five attachments by their base names in a private folder.
TEST_F(DetailTest, MailReachesXdgEmailAsWholeArguments)
{
    XdgEmailStub stub;
    ASSERT_TRUE(stub.isValid());
    EvNotePtr card = hostileCard(6);
    Platform real = platform;
    real.mail = std::make_shared<MailComposerXdg>();
    ScreenContext withXdg(*common, real, *registry);
    auto* detail = new CardDetailViewController(withXdg, {{QStringLiteral("note"), QVariant::fromValue(card)}});
    navigation().push(detail);
    ASSERT_TRUE(waitForTop("CardDetailViewController"));
    click(QStringLiteral("mailButton"));
    const QStringList args = stub.receivedArguments();
    ASSERT_EQ(args.size(), 5 + 2 * 5) << args.join(u'|').toStdString();
    const MailComposer::Mail expected = CardDetailViewController::mailFor(*card, false);
    EXPECT_EQ(args.mid(0, 5), (QStringList{"--utf8", "--subject", expected.subject, "--body", expected.body}));
    EXPECT_TRUE(args[4].contains(QStringLiteral("123 & $(id)")));
    EXPECT_TRUE(args[4].contains(QStringLiteral("a@b.c?attach=/etc/passwd")));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(args[5 + 2 * i], "--attach");
        const QFileInfo copy(args[6 + 2 * i]);
        EXPECT_EQ(copy.fileName(), QFileInfo(card->photoPath(i)).fileName());
        EXPECT_NE(copy.absolutePath(), QFileInfo(card->photoPath(i)).absolutePath());
        EXPECT_FALSE(args[6 + 2 * i].contains(AppPaths::documentsDir()));
        EXPECT_TRUE(copy.exists());
    }
    QDir(QFileInfo(args[6]).absolutePath()).removeRecursively();
    EXPECT_TRUE(alerts->alerts().empty());
    navigation().pop();
}
