#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class ViewController;

// A stack of screens under one bar: push, pop, pop to a screen, a new root. The bar shows the
// top screen's title and buttons, and a back button while a screen lies below. Alt+Left, and
// Backspace outside text fields, go back; Ctrl+F goes to the top screen's search field.
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);
    ~NavigationStack() override;

    void setRoot(ViewController* screen);
    void push(ViewController* screen);
    void pop();
    void popTo(ViewController* screen);
    // Pops to the lowest screen of that class; false when none is in the stack.
    bool popToClass(const char* className);
    void popToRoot();

    ViewController* top() const;
    QList<ViewController*> screens() const;
    int depth() const { return int(stack_.size()); }

    // Leaves the top screen through its back button, when it shows one.
    bool goBack();

signals:
    void topChanged(ViewController* top);

private:
    void adopt(ViewController* screen);
    void showTop(ViewController* previous);
    void updateBar();
    void removeScreen(ViewController* screen);

    QList<QPointer<ViewController>> stack_;
    QWidget* barArea_ = nullptr;
    QPushButton* back_ = nullptr;
    QStackedWidget* bars_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};
