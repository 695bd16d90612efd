#include "CalendarCell.h"

#include "ui_CalendarCell.h"

CalendarCell::CalendarCell(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::CalendarCell>())
{
    ui_->setupUi(this);
    ui_->disclosure->setForegroundRole(QPalette::PlaceholderText);
}

CalendarCell::~CalendarCell() = default;

QLabel* CalendarCell::date() const
{
    return ui_->date;
}

QLabel* CalendarCell::eventName() const
{
    return ui_->eventName;
}
