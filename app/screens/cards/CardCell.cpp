#include "CardCell.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "CardListModel.h"

CardCell::Content CardCell::contentOf(const EvNote& note)
{
    return Content{note.name(), note.company(), note.isFavorited()};
}

QRect CardCell::photoFrame(const QRect& row)
{
    return QRect(row.left() + 10, row.top() + 10, 120, row.height() - 20);
}

QRect CardCell::photoRect(const QRect& frame, const QSize& photo)
{
    if (photo.isEmpty()) return QRect();
    const QSize fitted = photo.scaled(frame.size(), Qt::KeepAspectRatio);
    return QRect(frame.left() + (frame.width() - fitted.width()) / 2,
                 frame.top() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QRect CardCell::edgeRect(const QRect& frame, const QSize& photo)
{
    const QRect r = photoRect(frame, photo);
    return r.isNull() ? QRect() : QRect(r.topLeft(), QSize(r.width() + 1, r.height() + 1));
}

QSize CardCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, kHeight);
}

namespace {
void drawStar(QPainter* p, const QRectF& box, const QColor& color)
{
    QPainterPath star;
    const QPointF c = box.center();
    const qreal outer = box.width() / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p->fillPath(star, color);
}
}  // namespace

void CardCell::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const EvNotePtr note = index.data(CardListModel::NoteRole).value<EvNotePtr>();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(row, selected ? option.palette.highlight() : option.palette.base());
    p->setPen(QColor(190, 188, 176));
    p->drawLine(row.bottomLeft(), row.bottomRight());
    if (!note) {
        p->restore();
        return;
    }
    const QRect frame = photoFrame(row);
    const QImage photo = index.data(CardListModel::PhotoRole).value<QImage>();
    if (!photo.isNull()) {
        p->fillRect(edgeRect(frame, photo.size()), Qt::black);
        p->drawImage(photoRect(frame, photo.size()), photo);
    }
    const Content content = contentOf(*note);
    const QColor text = selected ? option.palette.highlightedText().color() : option.palette.text().color();
    const int left = frame.right() + 16;
    const int arrow = 24;
    const int starSide = 18;
    const QRect textArea(left, row.top() + 14, row.right() - left - arrow - starSide - 16, row.height() - 28);
    QFont nameFont = option.font;
    nameFont.setBold(true);
    nameFont.setPointSizeF(option.font.pointSizeF() * 1.2);
    p->setFont(nameFont);
    p->setPen(text);
    const QFontMetrics nameMetrics(nameFont);
    const QRect nameRect(textArea.left(), textArea.top(), textArea.width(), textArea.height() / 2);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(content.name, Qt::ElideRight, nameRect.width()));
    p->setFont(option.font);
    p->setPen(selected ? text : option.palette.placeholderText().color());
    const QRect companyRect(textArea.left(), nameRect.bottom(), textArea.width(), textArea.height() / 2);
    p->drawText(companyRect, Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(content.company, Qt::ElideRight, companyRect.width()));
    if (content.favorite) {
        const QRectF starBox(row.right() - arrow - starSide - 8, row.center().y() - starSide / 2.0, starSide, starSide);
        drawStar(p, starBox, QColor(232, 170, 20));
    }
    // Disclosure arrow.
    QPen pen(selected ? text : QColor(150, 150, 150), 2);
    p->setPen(pen);
    const QPoint tip(row.right() - 12, row.center().y());
    p->drawPolyline(QPolygon({tip + QPoint(-6, -7), tip, tip + QPoint(-6, 7)}));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = row.adjusted(1, 1, -1, -1);
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
    }
    p->restore();
}
