// The notebook chooser and the creation screen.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "AccountFixture.h"
#include "ScreenArguments.h"
#include "SelNoteBookViewController.h"

namespace {

class NotebookTest : public AccountFixture {
protected:
    // Signed in (the session has the account), the sign-in screen at the root, and the chooser
    // over it with the server's notebooks.
    void openChooser(bool hideCancel, bool withList = true)
    {
        setDefault(AppDelegate::kBootRecord, true);
        launch();
        delegate->setUser(QString::fromLatin1(kUser));
        delegate->setPassword(QString::fromLatin1(kPassword));
        NotebookList list;
        if (withList) list.items = server->notebooks(kUser);
        ASSERT_TRUE(top()->pushScreen(
            QStringLiteral("SelNoteBookViewController"),
            {{QStringLiteral("noteBookList"), QVariant::fromValue(list)}, {QStringLiteral("hideCancel"), hideCancel}}));
    }
    QListWidget* list() const { return control<QListWidget>(QStringLiteral("selNoteBook")); }
    SelNoteBookViewController* chooser() const { return qobject_cast<SelNoteBookViewController*>(top()); }
    void clickRow(int row)
    {
        QListWidget* l = list();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    }
};

}  // namespace

TEST_F(NotebookTest, CancelOnlyWhenOpenedBySignIn)
{
    openChooser(true);
    EXPECT_EQ(control<QWidget>(QStringLiteral("btnCancel")), nullptr);
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(topClass(), QStringLiteral("SelNoteBookViewController")) << "no way back without Cancel";

    navigation().pop();
    ASSERT_EQ(topClass(), QStringLiteral("SignInViewController"));
    ASSERT_TRUE(top()->pushScreen(QStringLiteral("SelNoteBookViewController"),
                                  {{QStringLiteral("noteBookList"), QVariant::fromValue(NotebookList{})},
                                   {QStringLiteral("hideCancel"), false}}));
    ASSERT_NE(control<QWidget>(QStringLiteral("btnCancel")), nullptr);
    click(QStringLiteral("btnCancel"));
    EXPECT_EQ(topClass(), QStringLiteral("SignInViewController"));
}

TEST_F(NotebookTest, TheCheckMarkFollowsTheLastRowAndDoneStoresIt)
{
    server->addNotebook(kUser, "Clients");
    server->addNotebook(kUser, "Suppliers");
    openChooser(false);
    ASSERT_EQ(size_t(list()->count()), server->notebooks(kUser).size());
    const int last = list()->count() - 1;
    ASSERT_EQ(list()->item(last)->text(), QStringLiteral("Suppliers"));
    EXPECT_EQ(chooser()->selectedCell(), -1) << "no row checked at first, whatever NOTEBOOK_NAME holds";

    click(QStringLiteral("btnDone"));
    EXPECT_EQ(topClass(), QStringLiteral("SelNoteBookViewController")) << "Done with no row does nothing";

    clickRow(1);
    clickRow(last);
    EXPECT_EQ(chooser()->selectedCell(), last);
    int checked = 0;
    for (int i = 0; i < list()->count(); ++i)
        checked += list()->item(i)->data(Qt::UserRole + 1).toBool() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    click(QStringLiteral("btnDone"));
    ASSERT_TRUE(waitForTop("MenuViewController"));
    EXPECT_EQ(defaultValue(Common::kNotebookName).toString(), QStringLiteral("Suppliers"));
    common->waitForSync();
    EXPECT_EQ(server->callCount("findNotes"), 1);
    EXPECT_EQ(navigation().depth(), 3) << "the chooser stays below home";
}

TEST_F(NotebookTest, KeyboardPicksAndConfirms)
{
    server->addNotebook(kUser, "Clients");
    openChooser(false);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Down);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_GE(chooser()->selectedCell(), 0);
    const int row = chooser()->selectedCell();
    const QString name = list()->item(row)->text();
    QTest::keyClick(list(), Qt::Key_Return);
    ASSERT_TRUE(waitForTop("MenuViewController"));
    EXPECT_EQ(defaultValue(Common::kNotebookName).toString(), name);
}

TEST_F(NotebookTest, AnEmptyListMakesDoneDoNothing)
{
    openChooser(false, false);
    EXPECT_EQ(list()->count(), 0);
    click(QStringLiteral("btnDone"));
    EXPECT_EQ(topClass(), QStringLiteral("SelNoteBookViewController"));
    EXPECT_FALSE(defaultValue(Common::kNotebookName).isValid());
}

TEST_F(NotebookTest, CreationFailuresKeepTheScreenAndTheTarget)
{
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"refused by the service",
         [this] {
             server->injectFault("createNotebook", {notestore::FaultKind::UserError, 2});
         }},
        {"service unreachable", [this] { server->stop(); }},
        {"session cannot sign in", [this] { delegate->setPassword(QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        openChooser(false);
        setDefault(Common::kNotebookName, QStringLiteral("Before"));
        click(QStringLiteral("btnCreateNoteBook"));
        ASSERT_TRUE(waitForTop("NewNBViewController"));
        c.before();
        type(QStringLiteral("nbName"), QStringLiteral("Refused"));
        QTest::keyClick(control<QLineEdit>(QStringLiteral("nbName")), Qt::Key_Return);
        ASSERT_TRUE(settle());
        EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Error|Failed to create notebook")});
        EXPECT_EQ(topClass(), QStringLiteral("NewNBViewController"));
        EXPECT_EQ(defaultValue(Common::kNotebookName).toString(), QStringLiteral("Before"));
        EXPECT_TRUE(control<QPushButton>(QStringLiteral("btnDone"))->isEnabled());
    }
}

TEST_F(NotebookTest, CreationScreenCancelsWithEscape)
{
    openChooser(false);
    click(QStringLiteral("btnCreateNoteBook"));
    ASSERT_TRUE(waitForTop("NewNBViewController"));
    EXPECT_FALSE(navigation().findChild<QWidget*>(QStringLiteral("backButton"))->isVisible());
    QTest::keyClick(control<QLineEdit>(QStringLiteral("nbName")), Qt::Key_Escape);
    EXPECT_EQ(topClass(), QStringLiteral("SelNoteBookViewController"));
    EXPECT_EQ(server->callCount("createNotebook"), 0);
}
