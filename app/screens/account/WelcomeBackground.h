#pragma once

class QWidget;

// The dark green ground of the welcome and sign-in screens, on which the link tint reads well.
class WelcomeBackground {
public:
    static void paint(QWidget* screen);
};
