// The card editor, its field cells and the optional-field checklist, against the local server.
#include "EditorFixture.h"

#include "OptionalFields.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The camera answering at once with a photo, as the camera screen does after a shot.
class CameraStub : public ViewController {
public:
    CameraStub(ScreenContext& c, QImage photo) : ViewController(c)
    {
        QMetaObject::invokeMethod(
            this, [this, photo] { dismissModal(QVariant::fromValue(photo)); }, Qt::QueuedConnection);
    }
};

using EditorTest = EditorFixture;

}  // namespace

// J3 from the editor: one edit with Return, one without, Save, "Uploaded", home.
TEST_F(EditorTest, SaveUploadsBothEditsAndGoesHome)
{
    setDefault("SHOW_TITLE", true);
    EvNotePtr card = recognisedCard();
    const QByteArray photo = fileBytes(*card, 0);
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(control<QPushButton>("doneButton")->text(), "Save");
    EXPECT_EQ(field("company")->text(), "Acme");
    EXPECT_EQ(field("depTitle")->text(), "Clerk");

    type(QStringLiteral("companyField"), QStringLiteral("Vantrel Trading"));
    QTest::keyClick(field("company"), Qt::Key_Return);
    EXPECT_TRUE(editor->findChild<vlCellViewController*>("company")->isDirty());
    type(QStringLiteral("depTitleField"), QStringLiteral("Director"));  // no Return
    EXPECT_FALSE(editor->findChild<vlCellViewController*>("depTitle")->isDirty());
    // nothing reaches the card before Save
    EXPECT_EQ(card->company(), "Acme");

    click(QStringLiteral("doneButton"));
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));
    EXPECT_TRUE(hasAlert(QStringLiteral("Uploaded")));
    expectCreatedNote(QString::fromUtf8("山田太郎_Vantrel Trading"), QStringLiteral("Vantrel Trading"),
                      QStringLiteral("Director"), photo);
    // the card took the edit over, with the note's GUID
    EXPECT_EQ(card->company(), "Vantrel Trading");
    EXPECT_EQ(card->depTitle(), "Director");
    EXPECT_TRUE(EvNote::isServiceGuid(card->guid()));
    EXPECT_EQ(server->callCount("createNote"), 1);
}

// The same journey with the keyboard alone: Tab, typing, Return, Ctrl+S.
TEST_F(EditorTest, KeyboardAloneSavesWithCtrlS)
{
    setDefault("SHOW_TITLE", true);
    EvNotePtr card = recognisedCard();
    const QByteArray photo = fileBytes(*card, 0);
    ASSERT_NE(open<CardEditViewController>("CardEditViewController", card), nullptr);
    QTest::qWait(20);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "name0Field");
    ASSERT_TRUE(tabTo("companyField"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Vantrel Trading"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "comkanaField");  // Return goes on
    ASSERT_TRUE(tabTo("depTitleField"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Director"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));
    EXPECT_TRUE(hasAlert(QStringLiteral("Uploaded")));
    expectCreatedNote(QString::fromUtf8("山田太郎_Vantrel Trading"), QStringLiteral("Vantrel Trading"),
                      QStringLiteral("Director"), photo);
}

// J3's variant: a refused create keeps the editor and every edit; a second Save goes through.
TEST_F(EditorTest, RefusedCreateKeepsTheEditorAndEveryEdit)
{
    setDefault("SHOW_TITLE", true);
    EvNotePtr card = recognisedCard();
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    type(QStringLiteral("companyField"), QStringLiteral("Vantrel Trading"));
    QTest::keyClick(field("company"), Qt::Key_Return);
    type(QStringLiteral("depTitleField"), QStringLiteral("Director"));
    editor->changeSegment(1);
    QTest::keyClicks(control<QPlainTextEdit>("txtMemo"), QStringLiteral("met at the fair"));
    editor->changeSegment(0);

    notestore::Fault refuse;
    refuse.kind = notestore::FaultKind::UserError;
    refuse.code = 5;  // DATA_REQUIRED
    server->injectFault("createNote", refuse);
    click(QStringLiteral("doneButton"));
    ASSERT_TRUE(waitUntil([&] { return server->callCount("createNote") == 1 && !editor->isBusy(); }, 10000));
    ServiceCall::waitForIdle(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(topClass(), "CardEditViewController");
    EXPECT_FALSE(hasAlert(QStringLiteral("Uploaded")));
    EXPECT_FALSE(alerts->alerts().empty());  // the failure is told
    EXPECT_TRUE(control<QPushButton>("doneButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("cancelButton")->isEnabled());
    EXPECT_EQ(field("company")->text(), "Vantrel Trading");
    EXPECT_EQ(field("depTitle")->text(), "Director");
    EXPECT_EQ(control<QPlainTextEdit>("txtMemo")->toPlainText(), "met at the fair");
    EXPECT_EQ(card->company(), "Acme");  // the card itself waits for a Save that went through
    EXPECT_TRUE(serverNotes().empty());

    server->clearFaults();
    click(QStringLiteral("doneButton"));
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));
    ASSERT_EQ(serverNotes().size(), 1u);
    const QString content = QString::fromStdString(serverNotes().front().content);
    EXPECT_TRUE(content.contains(QStringLiteral("MEMO:met at the fair")));
    EXPECT_TRUE(content.contains(QStringLiteral("TITLE:Director")));
    EXPECT_EQ(card->memo(), "met at the fair");
}

// Cancel after adding a photo leaves no new file and the card as it was (existing card).
TEST_F(EditorTest, CancelAfterAddingAPhotoLeavesNoFileAndTheCardUnchanged)
{
    EvNotePtr card = recognisedCard();
    card->setGuid(QStringLiteral("0123abcd-0000-4000-8000-00000000abcd"));
    const EvNote before = *card;
    const QStringList filesBefore = photoFiles();
    registry->add(QStringLiteral("CameraViewController"), [](ScreenContext& c, const QVariantMap&) -> ViewController* {
        return new CameraStub(c, fixturePhoto(QColor(200, 40, 40)));
    });
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(control<QPushButton>("doneButton")->text(), "Done");
    type(QStringLiteral("companyField"), QStringLiteral("Changed"));
    QTest::keyClick(field("company"), Qt::Key_Return);
    click(QStringLiteral("addPictureButton"));
    ASSERT_TRUE(waitUntil([&] { return editor->note()->getImageCount() == 2; }));
    EXPECT_EQ(photoFiles().size(), filesBefore.size() + 1);
    EXPECT_NE(editor->findChild<QAbstractButton*>("photo1"), nullptr);
    EXPECT_EQ(card->getImageCount(), 1);

    click(QStringLiteral("cancelButton"));
    ASSERT_TRUE(waitForTop("MenuViewController"));
    EXPECT_EQ(photoFiles(), filesBefore);
    EXPECT_EQ(card->company(), before.company());
    EXPECT_EQ(card->photoFileNames(), before.photoFileNames());
    EXPECT_EQ(card->memo(), before.memo());
    EXPECT_EQ(server->callCount("createNote") + server->callCount("updateNote"), 0);
}

TEST_F(EditorTest, SavingWithoutANetworkShowsOnlyTheNetworkAlert)
{
    auto* editor = open<CardEditViewController>("CardEditViewController", recognisedCard());
    ASSERT_NE(editor, nullptr);
    network->setLink(NetworkStatusFake::Link::None);
    alerts->clear();
    click(QStringLiteral("doneButton"));
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts->messages(), QStringList{QStringLiteral("Network is not available")});
    EXPECT_TRUE(control<QPushButton>("doneButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("cancelButton")->isEnabled());
    EXPECT_EQ(topClass(), "CardEditViewController");
    EXPECT_EQ(server->callCount("createNote"), 0);
}

// The editor's rows follow the switches; the checklist writes them on Done only.
TEST_F(EditorTest, ChecklistSwitchesRowsOnDoneAndCancelWritesNothing)
{
    auto* editor = open<CardEditViewController>("CardEditViewController", recognisedCard());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->rowOfNameTable(), 4);
    EXPECT_EQ(editor->rowOfCompanyTable(), 2);
    EXPECT_EQ(editor->rowOfAddressTable(), 3);
    EXPECT_EQ(editor->sectionOfFieldTable(), 4);
    EXPECT_EQ(editor->cells().size(), 13);

    click(QStringLiteral("addFieldTable"));
    ASSERT_TRUE(waitForTop("AddFieldViewController"));
    auto* list = control<QListWidget>("fieldTable");
    ASSERT_EQ(list->count(), 12);
    for (int r = 0; r < 12; ++r)
        EXPECT_EQ(list->item(r)->checkState(), Qt::Unchecked) << r;  // first use: all off
    EXPECT_EQ(list->item(6)->text(), "Job Title");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(6)).center());
    EXPECT_EQ(list->item(6)->checkState(), Qt::Checked);
    click(QStringLiteral("cancelButton"));
    ASSERT_TRUE(waitForTop("CardEditViewController"));
    EXPECT_FALSE(defaultValue("SHOW_TITLE").toBool());
    EXPECT_EQ(editor->rowOfCompanyTable(), 2);

    click(QStringLiteral("addFieldTable"));
    ASSERT_TRUE(waitForTop("AddFieldViewController"));
    list = control<QListWidget>("fieldTable");
    for (int r : {2, 6, 8}) {  // Prefix, Job Title, Instant Message by the keyboard
        list->setCurrentRow(r);
        QTest::keyClick(list, Qt::Key_Return);
    }
    click(QStringLiteral("doneButton"));
    ASSERT_TRUE(waitForTop("CardEditViewController"));
    EXPECT_TRUE(defaultValue("SHOW_SIRBEFORE").toBool());
    EXPECT_TRUE(defaultValue("SHOW_TITLE").toBool());
    EXPECT_TRUE(defaultValue("SHOW_IM").toBool());
    EXPECT_FALSE(defaultValue("SHOW_ZIPCODE").toBool());
    EXPECT_EQ(editor->rowOfNameTable(), 5);
    EXPECT_EQ(editor->labelNameTable(0, 1), "Prefix");
    EXPECT_EQ(editor->rowOfCompanyTable(), 3);
    EXPECT_EQ(editor->fieldNames(), QStringList{QStringLiteral("imAccount")});
    EXPECT_EQ(editor->cells().size(), 16);
    EXPECT_NE(editor->findChild<vlCellViewController*>("sirBefore"), nullptr);
}

TEST_F(EditorTest, WholeNameRowAndUntouchedFieldsStayAsTheyAre)
{
    auto card = std::make_shared<EvNote>();
    card->setName(QStringLiteral("Jane Roe"));
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<vlCellViewController*>("name0"), nullptr);
    auto* whole = editor->findChild<vlCellViewController*>("name");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->myLabel()->text(), "Last Name");
    EXPECT_EQ(whole->myTextField()->text(), "Jane Roe");
}

// The field cell's dirty rule on Return.
TEST_F(EditorTest, FieldCellIsDirtyOnlyWhenReturnEndsADifferentText)
{
    auto card = std::make_shared<EvNote>();
    card->setCompany(QStringLiteral("Acme"));
    vlCellViewController cell;
    cell.setNote(card);
    cell.setNoteProperty(QStringLiteral("company"));
    EXPECT_EQ(cell.myTextField()->text(), "Acme");
    QTest::keyClicks(cell.myTextField(), QStringLiteral("X"));
    QTest::keyClick(cell.myTextField(), Qt::Key_Backspace);  // back to the card's value
    QTest::keyClick(cell.myTextField(), Qt::Key_Return);
    EXPECT_FALSE(cell.isDirty());
    QTest::keyClicks(cell.myTextField(), QStringLiteral("!"));
    EXPECT_FALSE(cell.isDirty());  // typing alone marks nothing
    EXPECT_TRUE(cell.textChangedFromCard());
    QTest::keyClick(cell.myTextField(), Qt::Key_Return);
    EXPECT_TRUE(cell.isDirty());
    EXPECT_EQ(card->company(), "Acme");  // the cell never writes the card

    vlCellViewController missing;
    missing.setNote(card);
    missing.setNoteProperty(QStringLiteral("fax"));
    EXPECT_FALSE(missing.textChangedFromCard());
    QTest::keyClick(missing.myTextField(), Qt::Key_Return);
    EXPECT_TRUE(missing.isDirty());  // a missing value counts as different
}

TEST_F(EditorTest, MemoTakesNoLineBreaks)
{
    auto card = std::make_shared<EvNote>();
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    click(QStringLiteral("memoSegment"));
    EXPECT_TRUE(editor->stayup());
    auto* memo = control<QPlainTextEdit>("txtMemo");
    EXPECT_EQ(memo->placeholderText(), QString::fromUtf8("ここにメモが書けます。"));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("one"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), memo);  // Return ends the memo's editing
    EXPECT_EQ(memo->toPlainText(), "one");
    memo->insertPlainText(QStringLiteral("a\nb"));
    EXPECT_EQ(memo->toPlainText(), "one");
    click(QStringLiteral("detailsSegment"));
    EXPECT_FALSE(editor->stayup());
}

// A thumbnail opens the viewer on the edit copy with its toolbar.
TEST_F(EditorTest, ThumbnailOpensTheViewerOnTheCopy)
{
    QVariantMap seen;
    registry->add(QStringLiteral("EnlargePhotoViewController"),
                  [&seen](ScreenContext& c, const QVariantMap& a) -> ViewController* {
                      seen = a;
                      return new ViewController(c);
                  });
    EvNotePtr card = recognisedCard();
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    click(QStringLiteral("photo0"));
    ASSERT_TRUE(waitForTop("ViewController"));
    EXPECT_EQ(seen.value("note").value<EvNotePtr>(), editor->note());
    EXPECT_NE(editor->note(), card);
    EXPECT_EQ(seen.value("photoIndex").toInt(), 0);
    EXPECT_TRUE(seen.value("toolbarVisible").toBool());
}
