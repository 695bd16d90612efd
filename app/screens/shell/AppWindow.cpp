#include "AppWindow.h"

#include "NavigationStack.h"
#include "QVToastButton.h"

AppWindow::AppWindow(SyncToast& toast, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QStringLiteral("Vantrel"));
    navigation_ = new NavigationStack(this);
    setCentralWidget(navigation_);
    toast_ = new QVToastButton(toast, this);
    setMinimumSize(640, 480);
    resize(1000, 720);
    setStyleSheet(styleSheet());
}

QString AppWindow::styleSheet()
{
    // Tint rgb(151, 199, 98); page background rgb(223, 221, 204); strips and tiles rgb(63, 63, 63).
    return QStringLiteral(
        "QWidget#barArea { background: rgb(151, 199, 98); border-bottom: 1px solid rgb(112, 156, 66); }"
        "QWidget#barArea QLabel#titleLabel { color: white; font-weight: bold; font-size: 15px; }"
        "QWidget#barArea QPushButton { background: rgba(255, 255, 255, 40); color: white;"
        "  border: 1px solid rgba(255, 255, 255, 120); border-radius: 5px; padding: 4px 12px; }"
        "QWidget#barArea QPushButton:hover { background: rgba(255, 255, 255, 70); }"
        "QWidget#barArea QPushButton:focus { border: 2px solid white; }"
        "QWidget#barArea QPushButton:disabled { color: rgba(255, 255, 255, 110); }"
        "QPushButton#backButton { font-size: 18px; padding: 0px 10px; }");
}
