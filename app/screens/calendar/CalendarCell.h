#pragma once

#include <memory>

#include <QLabel>
#include <QWidget>

namespace Ui {
class CalendarCell;
}

// One event row of the calendar: its day of month and its title.
class CalendarCell : public QWidget {
    Q_OBJECT
public:
    explicit CalendarCell(QWidget* parent = nullptr);
    ~CalendarCell() override;

    QLabel* date() const;
    QLabel* eventName() const;
    // The event's position in the calendar's event list.
    int index = -1;

private:
    std::unique_ptr<Ui::CalendarCell> ui_;
};
