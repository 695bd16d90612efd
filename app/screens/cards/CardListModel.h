#pragma once

#include <QAbstractListModel>
#include <QList>

#include "Notifications.h"

// The cards of a card list, as rows of one card (list layout) or of two (tile layout), in
// the order of a sort key. Thumbnails come from the thumbnail loader as they are decoded.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Mode { ListMode = 0, TileMode = 1 };
    enum Role { NoteRole = Qt::UserRole + 1, SecondNoteRole, PhotoRole, SecondPhotoRole };
    static constexpr int kListPhotoLength = 120;
    static constexpr int kTilePhotoLength = 145;

    explicit CardListModel(QObject* parent = nullptr);

    void setCards(const QList<EvNotePtr>& cards);
    const QList<EvNotePtr>& cards() const { return cards_; }
    void setMode(int mode);
    int mode() const { return mode_; }
    // The card of a row (tile 0 or 1 of a tile row); null when there is none.
    EvNotePtr cardAt(int row, int tile = 0) const;
    // The row that shows a card.
    int rowOf(const EvNote* note) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The cards in the order of a "SORT_KEY" value: the key in the units digit (0 the list's
    // own order, 1 company, 2 company reading, 3 last name, 4 last-name reading, 5 created
    // date), descending when the tens digit is 1. Other values keep the list's order.
    static QList<EvNotePtr> sorted(QList<EvNotePtr> cards, int sortKey);

private:
    // Pixels decoded for a photo: its length on screen at the screen's pixel ratio.
    int photoLength() const { return int((mode_ == TileMode ? kTilePhotoLength : kListPhotoLength) * ratio_); }
    void thumbnailReady(const EvNote* note, int length);

    QList<EvNotePtr> cards_;
    int mode_ = ListMode;
    qreal ratio_ = 1.0;
};
