#pragma once

#include <functional>

class QWidget;

// Keys a screen answers wherever the focus is inside it.
class ScreenKeys {
public:
    // Escape cancels.
    static void onEscape(QWidget* screen, std::function<void()> action);
};
