#include "CardThumbnailCell.h"

#include <QMouseEvent>
#include <QPainter>

#include "CardListModel.h"
#include "CardThumbnail.h"

QPoint CardThumbnailCell::tileOrigin(const QRect& row, int tile)
{
    const int left = row.left() + std::max(0, (row.width() - kRowWidth) / 2);
    return QPoint(left + (tile == 0 ? 0 : kSecondTileX), row.top());
}

int CardThumbnailCell::tileAt(const QRect& row, const QPoint& pos, bool hasSecond)
{
    for (int tile = hasSecond ? 1 : 0; tile >= 0; --tile) {
        const QPoint origin = tileOrigin(row, tile);
        const QRect area = CardThumbnail::imageRect(origin).united(CardThumbnail::labelRect(origin));
        if (area.contains(pos)) return tile;
    }
    return -1;
}

QSize CardThumbnailCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(kRowWidth, kHeight);
}

void CardThumbnailCell::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->fillRect(option.rect, CardThumbnail::grey());
    const bool focusedRow = option.state & QStyle::State_HasFocus;
    for (int tile = 0; tile < 2; ++tile) {
        const EvNotePtr note =
            index.data(tile == 0 ? CardListModel::NoteRole : CardListModel::SecondNoteRole).value<EvNotePtr>();
        if (!note) continue;
        const QImage photo =
            index.data(tile == 0 ? CardListModel::PhotoRole : CardListModel::SecondPhotoRole).value<QImage>();
        CardThumbnail::paint(p, tileOrigin(option.rect, tile), *note, photo, focusedRow && focusedTile_ == tile);
    }
    p->restore();
}

bool CardThumbnailCell::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const bool hasSecond = index.data(CardListModel::SecondNoteRole).isValid();
    const int tile = tileAt(option.rect, mouse->position().toPoint(), hasSecond);
    if (tile < 0) return false;
    focusedTile_ = tile;
    const EvNotePtr note =
        index.data(tile == 0 ? CardListModel::NoteRole : CardListModel::SecondNoteRole).value<EvNotePtr>();
    if (note) emit CardThumbnailDidTap(note);
    return true;
}
