#include "MyToolbar.h"

MyToolbar::MyToolbar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("myToolbar"));
    setMovable(false);
    setFloatable(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; spacing: 4px; }"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void MyToolbar::paintEvent(QPaintEvent*)
{
    // Nothing: the bar behind shows through.
}
