#pragma once

#include <QMetaObject>
#include <QVariantMap>

#include <memory>

#include "Notifications.h"
#include "ViewController.h"

class CardCell;
class CardListModel;
class CardThumbnailCell;
class MyToolbar;
class QToolButton;
namespace Ui {
class AllCardViewController;
}

// A list of cards chosen by its opener: every recognised card (type 0), the favourites (1),
// the cards created strictly between two dates (2), the cards holding a word (3) or a tag (4).
// Arguments: "type" (int), "from"/"to" (QDateTime, type 2), "word" (type 3), "tag" (type 4).
// Rows of one card or tiles of two, in the "SORT_KEY" order; rebuilt when it appears and
// whenever the card list changes while it shows.
class AllCardViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr const char* kSortKey = "SORT_KEY";

    AllCardViewController(ScreenContext& context, const QVariantMap& args = {});
    ~AllCardViewController() override;

    int type() const { return type_; }
    QString navTitle() const;
    // The kind's cards in the stored order.
    QList<EvNotePtr> notelist() const;
    CardListModel* model() const { return model_; }
    int mode() const;

    void reloadData();
    void layoutCard();
    void Sort();
    void CardThumbnailDidTap(const EvNotePtr& note);
    // Asks, then deletes the card here and on the service (list layout only).
    void deleteCard(const EvNotePtr& note);

    void viewWillAppear() override;
    void viewWillDisappear() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadLooks();
    void scheduleReload();
    EvNotePtr currentCard() const;
    void showContextMenu(const QPoint& pos);

    std::unique_ptr<Ui::AllCardViewController> ui_;
    CardListModel* model_ = nullptr;
    CardCell* cellDelegate_ = nullptr;
    CardThumbnailCell* tileDelegate_ = nullptr;
    MyToolbar* toolbar_ = nullptr;
    QToolButton* layoutButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    int type_ = -1;
    QString word_;
    QString tag_;
    QDateTime from_;
    QDateTime to_;
    QMetaObject::Connection updates_;
    bool reloadPending_ = false;
};
