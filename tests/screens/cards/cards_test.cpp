// The card lists: kinds, orders, layouts, thumbnails, opening and deleting cards, and a sync
// that drops a shown card.
#include <QFile>
#include <QPainter>
#include <QUuid>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "CardCell.h"
#include "CardDetailViewController.h"
#include "CardThumbnail.h"
#include "CardThumbnailCell.h"
#include "CardsFixture.h"
#include "DaoEvNote.h"
#include "SortConfigViewController.h"

namespace {

// Stands for the detail screen: keeps the card it was given.
// The card the detail screen on top shows.
EvNotePtr shownCard(ViewController* screen)
{
    auto* detail = dynamic_cast<CardDetailViewController*>(screen);
    return detail ? detail->note() : EvNotePtr();
}

class CardListTest : public CardsFixture {
protected:
    void SetUp() override { CardsFixture::SetUp(); }
};

EvNotePtr localCard(const QString& name0, const QString& company, const QString& comkana, const QString& kana0,
                    qint64 createdSecs)
{
    auto n = std::make_shared<EvNote>();
    n->setGuid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    n->setName0(name0);
    n->setName(name0);
    n->setCompany(company);
    n->setComkana(comkana);
    n->setKana0(kana0);
    n->setCreatedDate(QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC));
    n->setTags(QStringList{QStringLiteral("Scanned")});
    return n;
}

}  // namespace

TEST_F(CardListTest, ListJourneyKindsLayoutsAndThumbnails)
{
    addJourneyCards();
    launchSynced(5);
    EXPECT_EQ(common->countNeedOCR(), 2);

    AllCardViewController* all = openList(0);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->title(), QStringLiteral("All business cards"));
    EXPECT_EQ(all->model()->rowCount(), 3);
    EXPECT_EQ(names(all).size(), 3);
    EXPECT_FALSE(names(all).contains(QStringLiteral("Ann Brown")));

    // Thumbnails come from the workers, at most 120 pixels, and the rows repaint.
    for (int row = 0; row < 3; ++row)
        all->model()->data(all->model()->index(row), CardListModel::PhotoRole);
    ASSERT_TRUE(ThumbnailLoader::instance().waitForIdle(10000));
    for (int row = 0; row < 3; ++row) {
        const QImage photo = all->model()->data(all->model()->index(row), CardListModel::PhotoRole).value<QImage>();
        ASSERT_FALSE(photo.isNull()) << row;
        EXPECT_EQ(std::max(photo.width(), photo.height()), 120);
    }

    // Tiles: two rows for three cards, the last with one tile.
    click(QStringLiteral("layoutButton"));
    EXPECT_EQ(all->mode(), CardListModel::TileMode);
    EXPECT_EQ(all->model()->rowCount(), 2);
    EXPECT_TRUE(all->model()->cardAt(0, 1));
    EXPECT_FALSE(all->model()->cardAt(1, 1));
    EXPECT_FALSE(all->model()->index(1).data(CardListModel::SecondNoteRole).isValid());
    all->model()->index(0).data(CardListModel::PhotoRole);
    ASSERT_TRUE(ThumbnailLoader::instance().waitForIdle(10000));
    const QImage tile = all->model()->index(0).data(CardListModel::PhotoRole).value<QImage>();
    EXPECT_EQ(std::max(tile.width(), tile.height()), 145);
    // A click on the second tile opens its card.
    const QRect row0 = table()->visualRect(all->model()->index(0));
    const QPoint second = CardThumbnail::imageRect(CardThumbnailCell::tileOrigin(row0, 1)).center();
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, second);
    ASSERT_TRUE(waitForTop("CardDetailViewController"));
    EXPECT_EQ(shownCard(top()), all->model()->cardAt(0, 1));
    navigation().pop();
    EXPECT_EQ(all->mode(), CardListModel::TileMode) << "the layout stays while the list lives";

    AllCardViewController* favourites = openList(1);
    ASSERT_NE(favourites, nullptr);
    EXPECT_EQ(favourites->title(), QStringLiteral("Favorites"));
    EXPECT_EQ(names(favourites), QStringList{QStringLiteral("山田太郎")});
    EXPECT_TRUE(CardCell::contentOf(*favourites->model()->cardAt(0)).favorite);
    EXPECT_EQ(favourites->mode(), CardListModel::ListMode) << "a new list starts as a list";
}

TEST_F(CardListTest, KindsTitlesAndDateBounds)
{
    QList<EvNotePtr> cards{localCard(QStringLiteral("Ono"), QStringLiteral("Acme"), {}, {}, 100),
                           localCard(QStringLiteral("Ito"), QStringLiteral("Acme Tokyo"), {}, {}, 200),
                           localCard(QStringLiteral("Abe"), QStringLiteral("Beta"), {}, {}, 300)};
    cards[1]->setTags(QStringList{QStringLiteral("Scanned"), QStringLiteral("Clients")});
    showLocalCards(cards);

    struct Case {
        int type;
        QVariantMap args;
        QString title;
        QStringList names;
    } cases[] = {
        {2,
         {{"from", QDateTime::fromSecsSinceEpoch(100, Qt::UTC)}, {"to", QDateTime::fromSecsSinceEpoch(300, Qt::UTC)}},
         "Card List",
         {"Ito"}},
        {2,
         {{"from", QDateTime::fromSecsSinceEpoch(99, Qt::UTC)}, {"to", QDateTime::fromSecsSinceEpoch(301, Qt::UTC)}},
         "Card List",
         {"Ono", "Ito", "Abe"}},
        {3, {{"word", "Acme"}}, "Card List", {"Ono", "Ito"}},
        {3, {{"word", "acme"}}, "Card List", {}},
        {4, {{"tag", "Clients"}}, "Clients", {"Ito"}},
        {7, {}, "", {}},
    };
    for (const Case& c : cases) {
        AllCardViewController* list = openList(c.type, c.args);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->title(), c.title) << c.type;
        EXPECT_EQ(names(list), c.names) << c.type << " " << c.args.value("word").toString().toStdString();
        navigation().pop();
    }
}

TEST_F(CardListTest, EverySortKeyOrdersTheList)
{
    // In the card list's order: X, Y, Z.
    showLocalCards({localCard(QStringLiteral("charlie"), QStringLiteral("bravo"), QStringLiteral("Zulu"),
                              QStringLiteral("alpha"), 2000),
                    localCard(QStringLiteral("Echo"), QStringLiteral("Alpha"), QStringLiteral("yankee"),
                              QStringLiteral("Mike"), 3000),
                    localCard(QStringLiteral("Delta"), QStringLiteral("charlie"), QStringLiteral("X-ray"),
                              QStringLiteral("november"), 1000)});
    const QString X = QStringLiteral("charlie"), Y = QStringLiteral("Echo"), Z = QStringLiteral("Delta");
    const struct {
        QVariant key;
        QStringList order;
    } cases[] = {
        {QVariant(), {X, Y, Z}}, {0, {X, Y, Z}},  {10, {Z, Y, X}},  // the list's own order
        {1, {Y, X, Z}},          {11, {Z, X, Y}},                   // company, case ignored
        {2, {Z, Y, X}},          {12, {X, Y, Z}},                   // company reading
        {3, {X, Z, Y}},          {13, {Y, Z, X}},                   // last name
        {4, {X, Y, Z}},          {14, {Z, Y, X}},                   // last-name reading
        {5, {Z, X, Y}},          {15, {Y, X, Z}},                   // created date
        {7, {X, Y, Z}},          {21, {X, Y, Z}}, {-3, {X, Y, Z}},  // anything else
    };
    AllCardViewController* list = openList(0);
    ASSERT_NE(list, nullptr);
    for (const auto& c : cases) {
        if (c.key.isValid())
            setDefault("SORT_KEY", c.key);
        else
            common->settings()->remove(QStringLiteral("SORT_KEY"));
        list->reloadData();
        EXPECT_EQ(names(list), c.order) << "SORT_KEY " << c.key.toString().toStdString();
    }
}

TEST_F(CardListTest, TileRowsForEachCount)
{
    CardListModel model;
    model.setMode(CardListModel::TileMode);
    for (int n = 0; n <= 5; ++n) {
        QList<EvNotePtr> cards;
        for (int i = 0; i < n; ++i)
            cards.append(localCard(QString::number(i), {}, {}, {}, i));
        model.setCards(cards);
        EXPECT_EQ(model.rowCount(), (n + 1) / 2) << n;
        if (n > 0) {
            EXPECT_EQ(model.cardAt(model.rowCount() - 1, 1) != nullptr, n % 2 == 0) << n;
        }
    }
}

TEST_F(CardListTest, SortScreenStartsFromTheStoredKey)
{
    showLocalCards({localCard(QStringLiteral("b"), {}, {}, {}, 1), localCard(QStringLiteral("a"), {}, {}, {}, 2)});
    AllCardViewController* list = openList(0);
    ASSERT_NE(list, nullptr);
    setDefault("SORT_KEY", 13);

    network->setLink(NetworkStatusFake::Link::None);
    click(QStringLiteral("sortButton"));
    EXPECT_EQ(top(), list);
    ASSERT_TRUE(waitUntil([&] { return !alerts->messages().isEmpty(); }));
    EXPECT_EQ(alerts->messages().last(), QStringLiteral("Network is not available"));
    network->setLink(NetworkStatusFake::Link::Wifi);

    // Done without a change keeps the order.
    click(QStringLiteral("sortButton"));
    ASSERT_TRUE(waitForTop("SortConfigViewController"));
    EXPECT_EQ(top()->title(), QStringLiteral("Sort List"));
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("descButton"))->isChecked());
    auto* rows = control<QListWidget>(QStringLiteral("sortTable"));
    ASSERT_EQ(rows->count(), 5);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rows->item(r)->checkState(), r == 2 ? Qt::Checked : Qt::Unchecked) << r;
    click(QStringLiteral("doneConfig"));
    EXPECT_EQ(top(), list);
    EXPECT_EQ(defaultValue("SORT_KEY").toInt(), 13);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    // A key chosen after Descending is ascending unless Descending is pressed again.
    click(QStringLiteral("sortButton"));
    ASSERT_TRUE(waitForTop("SortConfigViewController"));
    rows = control<QListWidget>(QStringLiteral("sortTable"));
    rows->itemClicked(rows->item(4));
    EXPECT_EQ(rows->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(rows->item(2)->checkState(), Qt::Unchecked);
    click(QStringLiteral("doneConfig"));
    EXPECT_EQ(defaultValue("SORT_KEY").toInt(), 5);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));

    click(QStringLiteral("sortButton"));
    ASSERT_TRUE(waitForTop("SortConfigViewController"));
    EXPECT_TRUE(control<QPushButton>(QStringLiteral("ascButton"))->isChecked());
    click(QStringLiteral("descButton"));
    click(QStringLiteral("doneConfig"));
    EXPECT_EQ(defaultValue("SORT_KEY").toInt(), 15);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Cancel stores nothing.
    click(QStringLiteral("sortButton"));
    ASSERT_TRUE(waitForTop("SortConfigViewController"));
    click(QStringLiteral("ascButton"));
    click(QStringLiteral("cancelConfig"));
    EXPECT_EQ(top(), list);
    EXPECT_EQ(defaultValue("SORT_KEY").toInt(), 15);
}

TEST_F(CardListTest, OpeningACardNeedsTheNetwork)
{
    showLocalCards({localCard(QStringLiteral("Ono"), {}, {}, {}, 1)});
    AllCardViewController* list = openList(0);
    ASSERT_NE(list, nullptr);
    network->setLink(NetworkStatusFake::Link::None);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(list->model()->index(0)).center());
    EXPECT_EQ(top(), list);
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().size() == 1; }));
    EXPECT_EQ(alerts->messages().first(), QStringLiteral("Network is not available"));

    network->setLink(NetworkStatusFake::Link::Wifi);
    table()->setFocus();
    table()->setCurrentIndex(list->model()->index(0));
    QTest::keyClick(table(), Qt::Key_Return);
    ASSERT_TRUE(waitForTop("CardDetailViewController"));
    EXPECT_EQ(shownCard(top()), common->localNotes().first());
}

TEST_F(CardListTest, DeletionAsksThenRemovesTheNoteRowAndPhotos)
{
    addJourneyCards();
    launchSynced(5);
    AllCardViewController* list = openList(0);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 3);
    const EvNotePtr doomed = list->model()->cardAt(1);
    const QString photo = doomed->photoPath(0);
    ASSERT_TRUE(QFile::exists(photo));
    const QString guid = doomed->guid();

    table()->setFocus();
    table()->setCurrentIndex(list->model()->index(1));
    alerts->scriptAnswers({0});
    QTest::keyClick(table(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return alerts->alerts().size() == 1; }));
    EXPECT_EQ(alerts->alerts()[0].kind, AlertRecorder::Kind::Question);
    EXPECT_EQ(alerts->alerts()[0].message, QStringLiteral("OK to delete?"));
    QTest::qWait(50);
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(server->callCount("deleteNote"), 0);

    alerts->scriptAnswers({1});
    QTest::keyClick(table(), Qt::Key_Delete);
    ASSERT_TRUE(
        waitUntil([&] { return alerts->messages().contains(QStringLiteral("Card deletion completed")); }, 10000));
    EXPECT_EQ(server->callCount("deleteNote"), 1);
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->rowOf(doomed.get()), -1);
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_FALSE(DaoEvNote::isExistNote(guid));
    EXPECT_EQ(common->localNotes().size(), 4);
    for (const edam::Note& n : server->notes(kUser)) {
        if (QString::fromStdString(n.guid) == guid) {
            EXPECT_FALSE(n.active);
        }
    }

    // Tiles are not deleted from.
    click(QStringLiteral("layoutButton"));
    alerts->clear();
    table()->setCurrentIndex(list->model()->index(0));
    QTest::keyClick(table(), Qt::Key_Delete);
    QTest::qWait(50);
    EXPECT_TRUE(alerts->alerts().empty());
}

TEST_F(CardListTest, CardDeletedOnTheServiceLeavesTheOpenListAtTheNextSync)
{
    addJourneyCards();
    launchSynced(5);
    AllCardViewController* list = openList(0);
    ASSERT_NE(list, nullptr);
    const EvNotePtr gone = list->model()->cardAt(0);
    const QString photo = gone->photoPath(0);
    list->model()->index(0).data(CardListModel::PhotoRole);
    ASSERT_TRUE(ThumbnailLoader::instance().waitForIdle(10000));
    ASSERT_TRUE(QFile::exists(photo));

    // Deleted elsewhere; the open list rebuilds at the next sync.
    session->deleteNote(gone->guid().toStdString());
    syncAndWait();
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    EXPECT_EQ(list->model()->rowOf(gone.get()), -1);
    EXPECT_FALSE(QFile::exists(photo));
    EXPECT_FALSE(DaoEvNote::isExistNote(gone->guid()));
    list->grab();  // paints the rows left

    // Also while a screen holds the card: it keeps showing it, and the list goes on.
    const EvNotePtr second = list->model()->cardAt(0);
    list->CardThumbnailDidTap(second);
    ASSERT_TRUE(waitForTop("CardDetailViewController"));
    const EvNotePtr held = shownCard(top());
    ASSERT_TRUE(held);
    session->deleteNote(second->guid().toStdString());
    syncAndWait();
    top()->grab();  // the detail screen still paints the card the sync dropped
    EXPECT_EQ(held->name(), second->name());
    EXPECT_TRUE(held->photoFileNames().value_or(QStringList()).isEmpty());
    navigation().pop();
    EXPECT_EQ(top(), list);
    EXPECT_EQ(list->model()->rowCount(), 1);
    list->grab();
}

TEST_F(CardListTest, CellPhotoEdgeAndCardsWithoutPhoto)
{
    const QRect frame = CardCell::photoFrame(QRect(0, 0, 600, CardCell::kHeight));
    EXPECT_EQ(frame, QRect(10, 10, 120, 80));
    const struct {
        QSize photo;
        QRect drawn;
    } cases[] = {
        {QSize(120, 72), QRect(10, 14, 120, 72)},  // landscape: fitted by width
        {QSize(80, 120), QRect(43, 10, 53, 80)},   // portrait: fitted by height, centred
        {QSize(120, 80), QRect(10, 10, 120, 80)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CardCell::photoRect(frame, c.photo), c.drawn) << c.photo.width() << "x" << c.photo.height();
        EXPECT_EQ(CardCell::edgeRect(frame, c.photo), c.drawn.adjusted(0, 0, 1, 1));
    }
    EXPECT_TRUE(CardCell::photoRect(frame, QSize()).isNull());
    EXPECT_TRUE(CardCell::edgeRect(frame, QSize()).isNull());

    // No photo: no thumbnail asked for, and a tile shows the camera picture.
    const EvNotePtr bare = localCard(QStringLiteral("Bare"), {}, {}, {}, 1);
    CardListModel model;
    model.setCards({bare});
    EXPECT_TRUE(model.index(0).data(CardListModel::PhotoRole).value<QImage>().isNull());
    EXPECT_EQ(ThumbnailLoader::instance().pending(), 0);
    QImage tile(CardThumbnail::kWidth, CardThumbnail::kHeight, QImage::Format_RGB32);
    tile.fill(Qt::white);
    {
        QPainter p(&tile);
        CardThumbnail::paint(&p, QPoint(0, 0), *bare, QImage(), false);
    }
    const QRect area = CardThumbnail::imageRect(QPoint(0, 0));
    const QPoint centre = area.center();
    EXPECT_NE(tile.pixel(centre + QPoint(0, -15)), CardThumbnail::grey().rgb()) << "the camera is drawn";
    EXPECT_EQ(tile.pixel(area.topLeft() + QPoint(1, 1)), CardThumbnail::grey().rgb());
}
