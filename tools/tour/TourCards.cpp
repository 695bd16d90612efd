#include <QListView>
#include <QListWidget>

#include "AllCardViewController.h"
#include "CardListModel.h"
#include "CardNotes.h"
#include "EditTagNameViewController.h"
#include "TagListViewController.h"
#include "Tour.h"
#include "ThumbnailLoader.h"

namespace {

// Cards with photos of their faces, Japanese and Latin, some favourites, some tagged.
QList<EvNotePtr> fixtureCards()
{
    const QStringList clients{QStringLiteral("Scanned"), QStringLiteral("Clients")};
    const QStringList favourite{QStringLiteral("Scanned"), QStringLiteral("Favorites")};
    const CardSpec faces[] = {
        {"山田", "太郎", "ヤマダ", "青葉商事株式会社", "アオバショウジ", "03-1234-5678", favourite, 0, true,
         QColor(40, 90, 160)},
        {"Smith", "John", "", "Kestrel Finch Ltd", "", "+44 20 7946 0000", clients, 0, true, QColor(160, 60, 40)},
        {"佐藤", "花子", "サトウ", "佐藤工業", "サトウコウギョウ", "06-9876-5432", clients, 0, true,
         QColor(30, 130, 90)},
        {"García",
         "Lucía",
         "",
         "Ferrovia Norte S.A.",
         "",
         "+34 91 555 0101",
         {QStringLiteral("Bulk Scanned")},
         0,
         true,
         QColor(120, 80, 150)},
        {"鈴木", "一郎", "スズキ", "みなと設計事務所", "ミナトセッケイ", "045-222-3344", clients, 0, false, QColor()},
        {"Okafor", "Chidi", "", "Lagoon Analytics", "", "+234 1 555 0199", favourite, 0, true, QColor(200, 140, 20)},
        {"高橋",
         "美咲",
         "タカハシ",
         "さくら銀行",
         "サクラギンコウ",
         "03-5555-0000",
         {QStringLiteral("Scanned")},
         0,
         true,
         QColor(200, 80, 120)},
    };
    QList<EvNotePtr> cards;
    int i = 0;
    for (const CardSpec& face : faces) {
        auto card = std::make_shared<EvNote>();
        card->setGuid(QStringLiteral("0000000%1-0000-4000-8000-000000000000").arg(i));
        card->setName0(face.name0);
        card->setName1(face.name1);
        card->setName(face.name());
        card->setKana0(face.kana0);
        card->setCompany(face.company);
        card->setComkana(face.comkana);
        card->setTel(face.tel);
        card->setTags(face.tags);
        card->setCreatedDate(QDateTime(QDate(2026, 11, 1 + i), QTime(9, 0), Qt::UTC));
        if (face.photo) card->addImage(QImage::fromData(cardPhoto(face)));
        card->setCachedImages(std::nullopt);  // as a stored card: the photo from its file
        cards.append(card);
        ++i;
    }
    return cards;
}

void shotList(Tour& tour, const QString& name)
{
    tour.settle();
    ThumbnailLoader::instance().waitForIdle(10000);
    tour.shot(name);
}

}  // namespace

void tourCards(Tour& tour)
{
    ThumbnailLoader::instance().clear();
    tour.common().settings()->setValue(QStringLiteral("NOTEBOOK_NAME"), QStringLiteral("Cards"));
    tour.showRoot(QStringLiteral("MenuViewController"));

    // Empty lists.
    auto* empty =
        qobject_cast<AllCardViewController*>(tour.push(QStringLiteral("AllCardViewController"), {{"type", 0}}));
    if (!empty) return;
    shotList(tour, QStringLiteral("cards-list-empty"));
    empty->layoutCard();
    shotList(tour, QStringLiteral("cards-tiles-empty"));
    tour.navigation().pop();

    tour.common().setLocalNotes(fixtureCards());
    auto* list =
        qobject_cast<AllCardViewController*>(tour.push(QStringLiteral("AllCardViewController"), {{"type", 0}}));
    list->findChild<QListView*>(QStringLiteral("cardTable"))->setCurrentIndex(list->model()->index(1));
    shotList(tour, QStringLiteral("cards-list"));
    list->deleteCard(list->model()->cardAt(1));
    shotList(tour, QStringLiteral("cards-list-delete-ask"));
    tour.closeDialogs();
    list->layoutCard();
    shotList(tour, QStringLiteral("cards-tiles"));
    tour.push(QStringLiteral("SortConfigViewController"), {{"sortKey", 13}});
    tour.shot(QStringLiteral("cards-sort"));
    tour.navigation().pop();

    tour.push(QStringLiteral("AllCardViewController"), {{"type", 1}});
    shotList(tour, QStringLiteral("cards-favorites"));
    tour.navigation().pop();
    tour.navigation().pop();

    ViewController* tags = tour.push(QStringLiteral("TagListViewController"));
    tour.shot(QStringLiteral("tags-list"));
    const QStringList names = static_cast<TagListViewController*>(tags)->tagList();
    ViewController* editor = tour.push(QStringLiteral("TagEditViewController"), {{"tags", names}});
    if (auto* table = editor->findChild<QListWidget*>(QStringLiteral("TagEdit"))) table->setCurrentRow(1);
    tour.shot(QStringLiteral("tags-edit"));
    tour.push(QStringLiteral("EditTagNameViewController"), {{"add", true}});
    tour.shot(QStringLiteral("tags-name-add"));
    tour.navigation().pop();
    edam::Tag clients;
    clients.__set_guid("tour-tag-clients");
    clients.__set_name("Clients");
    tour.push(QStringLiteral("EditTagNameViewController"),
              {{"add", false}, {"tag", QVariant::fromValue(TagArgument{clients})}});
    tour.shot(QStringLiteral("tags-name-rename"));
    ThumbnailLoader::instance().waitForIdle(10000);
}
