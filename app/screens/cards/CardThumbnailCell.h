#pragma once

#include <QStyledItemDelegate>

#include "Notifications.h"

// A row of the tile layout: two tiles side by side on grey, the second left out when the
// row has one card. Drawn by the tile list's delegate; a click on a tile names its card.
class CardThumbnailCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 135;
    static constexpr int kSecondTileX = 155;
    static constexpr int kRowWidth = kSecondTileX + 165;

    using QStyledItemDelegate::QStyledItemDelegate;
    // The origin of tile 0 or 1 in a row (the pair centred in the row).
    static QPoint tileOrigin(const QRect& row, int tile);
    // The tile (0 or 1) at a point of the row, or -1.
    static int tileAt(const QRect& row, const QPoint& pos, bool hasSecond);
    // The tile that the keyboard has chosen in the focused row.
    int focusedTile() const { return focusedTile_; }
    void setFocusedTile(int tile) { focusedTile_ = tile; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // The card of a tile was clicked.
    void CardThumbnailDidTap(EvNotePtr note);

private:
    int focusedTile_ = 0;
};
