#pragma once

#include <QAbstractItemView>
#include <QListView>

#include "AllCardViewController.h"
#include "AppWindow.h"
#include "CardListModel.h"
#include "CardNotes.h"
#include "ScreenFixture.h"
#include "ThumbnailLoader.h"

// A signed-in program whose notebook on the local service holds the cards a test adds.
class CardsFixture : public ScreenFixture {
protected:
    void TearDown() override
    {
        ThumbnailLoader::instance().waitForIdle(10000);
        ThumbnailLoader::instance().clear();
        ScreenFixture::TearDown();
    }

    std::string addCard(const CardSpec& card) { return server->addNote(kUser, cardNote(card, notebookGuid)); }

    // Start-up with the stored account, and its first sync finished.
    void launchSynced(int expectedCards)
    {
        storeSignedInAccount();
        launch();
        ASSERT_TRUE(waitUntil([&] { return common->localNotes().size() == expectedCards; }, 15000));
        common->waitForSync();
        QCoreApplication::processEvents();
    }
    // The window with the home screen over the given cards, no account and no sync.
    void showLocalCards(const QList<EvNotePtr>& cards)
    {
        delegate->didFinishLaunching(false);
        delegate->window()->show();
        QTest::qWait(20);
        common->setLocalNotes(cards);
        navigation().setRoot(registry->make(QStringLiteral("MenuViewController"), *context));
    }
    // Runs a sync now and waits for it and its notifications.
    void syncAndWait()
    {
        const int before = server->callCount("findNotes");
        common->syncEvernote();
        ASSERT_TRUE(waitUntil([&] { return server->callCount("findNotes") > before && !common->syncOn(); }, 15000));
        common->waitForSync();
        QTest::qWait(20);
    }

    AllCardViewController* openList(int type, const QVariantMap& extra = {})
    {
        QVariantMap args = extra;
        args.insert(QStringLiteral("type"), type);
        if (!top() || !top()->pushScreen(QStringLiteral("AllCardViewController"), args)) return nullptr;
        return qobject_cast<AllCardViewController*>(top());
    }
    static QStringList names(const AllCardViewController* list)
    {
        QStringList out;
        for (const EvNotePtr& n : list->model()->cards())
            out.append(n->name());
        return out;
    }
    QListView* table() const { return find<QListView>(QStringLiteral("cardTable")); }

    // The five cards of the list journey: three recognised (one a favourite), two waiting.
    void addJourneyCards()
    {
        addCard({QStringLiteral("山田"),
                 QStringLiteral("太郎"),
                 QStringLiteral("ヤマダ"),
                 QStringLiteral("青葉商事"),
                 QStringLiteral("アオバショウジ"),
                 QStringLiteral("03-1234-5678"),
                 {QStringLiteral("Scanned"), QStringLiteral("Favorites")},
                 1000});
        addCard({QStringLiteral("Smith"),
                 QStringLiteral("John"),
                 QStringLiteral("smith"),
                 QStringLiteral("Kestrel Finch Ltd"),
                 QStringLiteral("kestrel"),
                 QStringLiteral("+44 20 7946 0000"),
                 {QStringLiteral("Bulk Scanned")},
                 2000});
        addCard({QStringLiteral("佐藤"),
                 QStringLiteral("花子"),
                 QStringLiteral("サトウ"),
                 QStringLiteral("佐藤工業"),
                 QStringLiteral("サトウコウギョウ"),
                 QStringLiteral("06-9876-5432"),
                 {QStringLiteral("Scanned")},
                 3000});
        addCard({QStringLiteral("Brown"), QStringLiteral("Ann"), {}, QStringLiteral("Brown & Co"), {}, {}, {}, 4000});
        addCard({QStringLiteral("Green"), QStringLiteral("Bo"), {}, QStringLiteral("Green Ltd"), {}, {}, {}, 5000});
    }
};
