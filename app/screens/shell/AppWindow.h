#pragma once

#include <QMainWindow>

class NavigationStack;
class QVToastButton;
class SyncToast;

// The program's window: the navigation stack, and the sync toast over it.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit AppWindow(SyncToast& toast, QWidget* parent = nullptr);
    NavigationStack& navigation() const { return *navigation_; }

    // The look of the whole program: bar colour and tint.
    static QString styleSheet();

private:
    NavigationStack* navigation_ = nullptr;
    QVToastButton* toast_ = nullptr;
};
