#include "WelcomeBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

void WelcomeBackground::paint(QWidget* screen)
{
    QPainter p(screen);
    QLinearGradient g(0, 0, 0, screen->height());
    g.setColorAt(0, QColor(58, 84, 44));
    g.setColorAt(1, QColor(30, 38, 28));
    p.fillRect(screen->rect(), g);
}
