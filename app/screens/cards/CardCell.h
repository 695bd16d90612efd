#pragma once

#include <QImage>
#include <QStyledItemDelegate>

#include "Notifications.h"

// A row of the card list: the card's first photo with a one-pixel dark edge on its right
// and bottom, the whole name, the company, the favourite mark and a disclosure arrow. Drawn
// by the list's delegate, so a list of thousands of cards stays light.
class CardCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    // What a row shows of a card.
    struct Content {
        QString name;
        QString company;
        bool favorite = false;
    };
    static Content contentOf(const EvNote& note);
    // The photo area of a row, and where a photo of that size is drawn in it: fitted into the
    // area, centred, with its edge one pixel wider and higher behind it.
    static QRect photoFrame(const QRect& row);
    static QRect photoRect(const QRect& frame, const QSize& photo);
    static QRect edgeRect(const QRect& frame, const QSize& photo);

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
