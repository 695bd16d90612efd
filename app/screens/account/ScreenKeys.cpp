#include "ScreenKeys.h"

#include <QShortcut>
#include <QWidget>

void ScreenKeys::onEscape(QWidget* screen, std::function<void()> action)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, screen, [action = std::move(action)] {
        if (action) action();
    });
}
