#include "CardListModel.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "ThumbnailLoader.h"

CardListModel::CardListModel(QObject* parent) : QAbstractListModel(parent)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ratio_ = std::max<qreal>(1.0, screen->devicePixelRatio());
    connect(&ThumbnailLoader::instance(), &ThumbnailLoader::ready, this, &CardListModel::thumbnailReady);
}

void CardListModel::setCards(const QList<EvNotePtr>& cards)
{
    beginResetModel();
    cards_ = cards;
    endResetModel();
}

void CardListModel::setMode(int mode)
{
    beginResetModel();
    mode_ = mode == TileMode ? TileMode : ListMode;
    endResetModel();
}

EvNotePtr CardListModel::cardAt(int row, int tile) const
{
    const int i = mode_ == TileMode ? row * 2 + tile : (tile == 0 ? row : -1);
    return i >= 0 && i < cards_.size() ? cards_.at(i) : EvNotePtr();
}

int CardListModel::rowOf(const EvNote* note) const
{
    for (int i = 0; i < cards_.size(); ++i) {
        if (cards_.at(i).get() == note) return mode_ == TileMode ? i / 2 : i;
    }
    return -1;
}

int CardListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return mode_ == TileMode ? int((cards_.size() + 1) / 2) : int(cards_.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int tile = role == SecondNoteRole || role == SecondPhotoRole ? 1 : 0;
    const EvNotePtr note = cardAt(index.row(), tile);
    if (!note) return {};
    switch (role) {
    case NoteRole:
    case SecondNoteRole:
        return QVariant::fromValue(note);
    case PhotoRole:
    case SecondPhotoRole:
        return ThumbnailLoader::instance().thumbnail(note, photoLength());
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return note->name();
    default:
        return {};
    }
}

void CardListModel::thumbnailReady(const EvNote* note, int length)
{
    if (length != photoLength()) return;
    const int row = rowOf(note);
    if (row >= 0) emit dataChanged(index(row), index(row), {PhotoRole, SecondPhotoRole});
}

QList<EvNotePtr> CardListModel::sorted(QList<EvNotePtr> cards, int sortKey)
{
    using Compare = int (EvNote::*)(const EvNote&) const;
    static const Compare ascending[] = {nullptr,
                                        &EvNote::compareCompanyAsc,
                                        &EvNote::compareCompanyKanaAsc,
                                        &EvNote::compareLastNameAsc,
                                        &EvNote::compareLastNameKanaAsc,
                                        &EvNote::compareCreatedDateAsc};
    static const Compare descending[] = {nullptr,
                                         &EvNote::compareCompanyDesc,
                                         &EvNote::compareCompanyKanaDesc,
                                         &EvNote::compareLastNameDesc,
                                         &EvNote::compareLastNameKanaDesc,
                                         &EvNote::compareCreatedDateDesc};
    if (sortKey == 10) {
        std::reverse(cards.begin(), cards.end());
        return cards;
    }
    const int key = sortKey % 10;
    const int direction = sortKey / 10;
    if (sortKey < 0 || key < 1 || key > 5 || direction > 1) return cards;
    const Compare compare = direction == 1 ? descending[key] : ascending[key];
    // Stable, so equal cards keep the card list's order.
    std::stable_sort(cards.begin(), cards.end(),
                     [compare](const EvNotePtr& a, const EvNotePtr& b) { return ((*a).*compare)(*b) < 0; });
    return cards;
}
