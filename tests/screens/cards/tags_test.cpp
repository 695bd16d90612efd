// The tag list and the tag editor against the local note service.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "CardsFixture.h"
#include "EditTagNameViewController.h"
#include "TagEditViewController.h"
#include "TagListViewController.h"

namespace {

class TagsTest : public CardsFixture {
protected:
    void SetUp() override
    {
        CardsFixture::SetUp();
        const QStringList clients{QStringLiteral("Scanned"), QStringLiteral("Clients")};
        addCard(
            {QStringLiteral("Ono"), QStringLiteral("Ken"), {}, QStringLiteral("Acme"), {}, {}, clients, 1000, false});
        addCard(
            {QStringLiteral("Ito"), QStringLiteral("Mai"), {}, QStringLiteral("Beta"), {}, {}, clients, 2000, false});
        addCard({QStringLiteral("Abe"),
                 QStringLiteral("Rui"),
                 {},
                 QStringLiteral("Gamma"),
                 {},
                 {},
                 clients + QStringList{QStringLiteral("Favorites")},
                 3000,
                 false});
        addCard({QStringLiteral("Sato"),
                 QStringLiteral("Yu"),
                 {},
                 QStringLiteral("Delta"),
                 {},
                 {},
                 {QStringLiteral("Bulk Scanned"), QStringLiteral("Partners")},
                 4000,
                 false});
        launchSynced(4);
    }
    TagListViewController* openTags()
    {
        top()->pushScreen(QStringLiteral("TagListViewController"));
        return qobject_cast<TagListViewController*>(top());
    }
    TagEditViewController* openEditor()
    {
        click(QStringLiteral("edit"));
        return qobject_cast<TagEditViewController*>(top());
    }
    static QStringList rows(QListWidget* table)
    {
        QStringList out;
        for (int i = 0; i < table->count(); ++i)
            out.append(table->item(i)->text());
        return out;
    }
    int rowOf(QListWidget* table, const QString& name) const
    {
        for (int i = 0; i < table->count(); ++i) {
            if (table->item(i)->data(Qt::UserRole).toString() == name) return i;
        }
        return -1;
    }
    // Types a name into the form and saves; waits for the form's work to end.
    void saveName(const QString& name)
    {
        type(QStringLiteral("tagName"), name);
        click(QStringLiteral("save"));
        ASSERT_TRUE(ServiceCall::waitForIdle(10000));
    }
};

}  // namespace

TEST_F(TagsTest, ListShowsCountsAndOpensTheTagsCards)
{
    TagListViewController* tags = openTags();
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(tags->title(), QStringLiteral("Tags list"));
    auto* table = control<QListWidget>(QStringLiteral("tagTable"));
    const QStringList texts = rows(table);
    EXPECT_TRUE(texts.contains(QStringLiteral("Clients(3)"))) << texts.join(u',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Partners(1)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Scanned(3)")));
    EXPECT_EQ(TagListViewController::rowText(QStringLiteral("Old"), 0), QStringLiteral("Old"));

    table->itemClicked(table->item(rowOf(table, QStringLiteral("Clients"))));
    auto* list = qobject_cast<AllCardViewController*>(top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type(), 4);
    EXPECT_EQ(list->title(), QStringLiteral("Clients"));
    EXPECT_EQ(list->model()->rowCount(), 3);
    navigation().pop();

    // Edit needs the network.
    network->setLink(NetworkStatusFake::Link::None);
    click(QStringLiteral("edit"));
    EXPECT_EQ(top(), tags);
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains(QStringLiteral("Network is not available")); }));
}

TEST_F(TagsTest, RenameChecksTheNameThenUpdatesAndSyncs)
{
    openTags();
    TagEditViewController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto* table = control<QListWidget>(QStringLiteral("TagEdit"));
    table->itemClicked(table->item(rowOf(table, QStringLiteral("Clients"))));
    ASSERT_TRUE(waitForTop("EditTagNameViewController"));
    EXPECT_EQ(editor->title(), QStringLiteral("Edit tags"));
    EXPECT_EQ(top()->title(), QStringLiteral("Edit tags list"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("tagName"))->text(), QStringLiteral("Clients"));

    const struct {
        QString name;
        QString alert;
    } refused[] = {
        {QStringLiteral("Partners"), QStringLiteral("Duplicated tag name")},
        {QStringLiteral("Clients"), QStringLiteral("Duplicated tag name")},  // its own name
        {QString(), QStringLiteral("Wrong tag name")},
    };
    for (const auto& c : refused) {
        alerts->clear();
        saveName(c.name);
        ASSERT_TRUE(waitUntil([&] { return !alerts->messages().isEmpty(); }));
        EXPECT_EQ(alerts->messages().last(), c.alert) << c.name.toStdString();
        EXPECT_EQ(topClass(), QStringLiteral("EditTagNameViewController"));
    }
    EXPECT_EQ(server->callCount("updateTag"), 0);
    EXPECT_EQ(server->callCount("createTag"), 0);

    const int syncs = server->callCount("findNotes");
    saveName(QStringLiteral("Customers"));
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(server->callCount("updateTag"), 1);
    common->waitForSync();
    ASSERT_TRUE(waitUntil([&] { return server->callCount("findNotes") > syncs; }, 10000));
    common->waitForSync();
    bool renamed = false;
    for (const edam::Tag& t : server->tags(kUser))
        renamed |= t.name == "Customers";
    EXPECT_TRUE(renamed);

    // The list opened again shows the new name on the three cards.
    navigation().pop();
    navigation().pop();
    QTest::qWait(20);
    openTags();
    EXPECT_TRUE(rows(control<QListWidget>(QStringLiteral("tagTable"))).contains(QStringLiteral("Customers(3)")));
}

TEST_F(TagsTest, AddTagCreatesItOnTheService)
{
    openTags();
    TagEditViewController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    click(QStringLiteral("createTag"));
    ASSERT_TRUE(waitForTop("EditTagNameViewController"));
    EXPECT_EQ(top()->title(), QStringLiteral("Add tag"));
    saveName(QStringLiteral("clients"));  // another spelling is another name
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(server->callCount("createTag"), 1);
}

TEST_F(TagsTest, DeleteAsksFirstAndExpungesOnce)
{
    openTags();
    TagEditViewController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto* table = control<QListWidget>(QStringLiteral("TagEdit"));
    table->setFocus();
    table->setCurrentRow(rowOf(table, QStringLiteral("Partners")));

    alerts->scriptAnswers({0});
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() == 1; }));
    EXPECT_EQ(alerts->alerts()[0].kind, AlertRecorder::Kind::Question);
    EXPECT_TRUE(ServiceCall::waitForIdle(5000));
    EXPECT_EQ(server->callCount("expungeTag"), 0);

    const int syncs = server->callCount("findNotes");
    alerts->scriptAnswers({1});
    click(QStringLiteral("deleteTag"));
    ASSERT_TRUE(waitUntil([&] { return server->callCount("expungeTag") == 1; }, 10000));
    EXPECT_TRUE(ServiceCall::waitForIdle(5000));
    ASSERT_TRUE(waitUntil([&] { return server->callCount("findNotes") > syncs; }, 10000));
    common->waitForSync();
    EXPECT_EQ(server->callCount("expungeTag"), 1);
    for (const edam::Tag& t : server->tags(kUser))
        EXPECT_NE(t.name, "Partners");
}

TEST_F(TagsTest, SystemTagsOfferNeitherRenameNorDelete)
{
    openTags();
    TagEditViewController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto* table = control<QListWidget>(QStringLiteral("TagEdit"));
    auto* deleteButton = control<QPushButton>(QStringLiteral("deleteTag"));
    for (const char* name : {"Scanned", "Bulk Scanned", "Favorites"}) {
        const int row = rowOf(table, QString::fromLatin1(name));
        ASSERT_GE(row, 0) << name;
        EXPECT_FALSE(table->item(row)->flags() & Qt::ItemIsEnabled) << name;
        editor->editTagName(row);
        editor->deleteTag(row);
        table->setCurrentRow(row);
        EXPECT_FALSE(deleteButton->isEnabled()) << name;
        QTest::keyClick(table, Qt::Key_Delete);
    }
    QTest::qWait(50);
    EXPECT_TRUE(ServiceCall::waitForIdle(5000));
    EXPECT_TRUE(alerts->alerts().empty());
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(server->callCount("listTags"), 0);
    EXPECT_EQ(server->callCount("expungeTag"), 0);
    EXPECT_TRUE(TagListViewController::isSystemTag(QStringLiteral("Favorites")));
    EXPECT_FALSE(TagListViewController::isSystemTag(QStringLiteral("favorites")));
}

TEST_F(TagsTest, RefusalsAreToldAndStillSync)
{
    openTags();
    TagEditViewController* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    auto* table = control<QListWidget>(QStringLiteral("TagEdit"));
    auto syncStarted = [&](int before) {
        const bool started = waitUntil([&] { return server->callCount("findNotes") > before; }, 10000);
        common->waitForSync();
        return started;
    };

    // A refused deletion: its alert, and the sync all the same.
    server->injectFault("expungeTag", {notestore::FaultKind::UserError, 3});
    int before = server->callCount("findNotes");
    alerts->scriptAnswers({1});
    editor->deleteTag(rowOf(table, QStringLiteral("Partners")));
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains(QStringLiteral("Error happens")); }, 10000));
    EXPECT_TRUE(syncStarted(before));

    // A refused rename: its alert, the sync, and back to the editor.
    server->injectFault("updateTag", {notestore::FaultKind::SystemError, 1});
    table->itemClicked(table->item(rowOf(table, QStringLiteral("Clients"))));
    ASSERT_TRUE(waitForTop("EditTagNameViewController"));
    alerts->clear();
    before = server->callCount("findNotes");
    saveName(QStringLiteral("Customers"));
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("Error happens")});
    EXPECT_TRUE(syncStarted(before));

    // A tag the service no longer lists: nothing is deleted and no sync starts.
    for (const edam::Tag& t : server->tags(kUser)) {
        if (t.name == "Clients") session->deleteTag(t.guid);
    }
    const int expunged = server->callCount("expungeTag");
    before = server->callCount("findNotes");
    alerts->clear();
    alerts->scriptAnswers({1});
    editor->deleteTag(rowOf(table, QStringLiteral("Clients")));
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() == 1; }));
    EXPECT_TRUE(ServiceCall::waitForIdle(5000));
    QTest::qWait(50);
    EXPECT_EQ(server->callCount("expungeTag"), expunged);
    EXPECT_EQ(server->callCount("findNotes"), before);

    // Offline, a row shows the network alert and opens nothing.
    network->setLink(NetworkStatusFake::Link::None);
    const int listings = server->callCount("listTags");
    alerts->clear();
    editor->editTagName(rowOf(table, QStringLiteral("Partners")));
    EXPECT_EQ(alerts->messages(), QStringList{QStringLiteral("Network is not available")});
    EXPECT_EQ(server->callCount("listTags"), listings);
    EXPECT_EQ(top(), editor);
}
