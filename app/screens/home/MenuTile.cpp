#include "MenuTile.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

MenuTile::MenuTile(const QString& name, const QIcon& icon, const QString& text, QWidget* parent) : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Tile"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    icon_ = new QToolButton(this);
    icon_->setObjectName(name + QStringLiteral("Icon"));
    icon_->setIcon(icon);
    icon_->setIconSize(QSize(kIconSize, kIconSize));
    icon_->setAutoRaise(true);
    icon_->setFocusPolicy(Qt::StrongFocus);
    icon_->setCursor(Qt::PointingHandCursor);
    icon_->setToolTip(text);
    icon_->setAccessibleName(text);
    column->addWidget(icon_, 0, Qt::AlignHCenter);

    label_ = new QLabel(text, this);
    label_->setObjectName(name + QStringLiteral("Label"));
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setCursor(Qt::PointingHandCursor);
    label_->installEventFilter(this);
    column->addWidget(label_);

    connect(icon_, &QToolButton::clicked, this, &MenuTile::activated);
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
}

void MenuTile::setCornerWidget(QWidget* widget)
{
    corner_ = widget;
    if (!widget) return;
    widget->setParent(this);
    widget->raise();
    placeCorner();
}

bool MenuTile::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint())) {
            icon_->setFocus(Qt::MouseFocusReason);
            emit activated();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCorner();
}

void MenuTile::placeCorner()
{
    if (!corner_) return;
    corner_->resize(corner_->sizeHint());
    const QRect button = icon_->geometry();
    const int x = std::min(width() - corner_->width(), button.right() - corner_->width() / 2 - 4);
    corner_->move(std::max(0, x), std::max(0, button.top() - 4));
    corner_->raise();
}
