#pragma once

#include <QToolBar>

// A toolbar that draws no background of its own: only its buttons show (the card list's
// layout and sort buttons in the bar).
class MyToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit MyToolbar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
