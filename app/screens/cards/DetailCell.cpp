#include "DetailCell.h"

#include "ui_DetailCell.h"

DetailCell::DetailCell(QWidget* parent) : QWidget(parent), ui_(new Ui::DetailCell)
{
    ui_->setupUi(this);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    ui_->icon->setCursor(Qt::PointingHandCursor);
    connect(ui_->icon, &QToolButton::clicked, this, &DetailCell::iconTapped);
}

DetailCell::~DetailCell() = default;

QToolButton* DetailCell::icon() const
{
    return ui_->icon;
}

QLabel* DetailCell::data() const
{
    return ui_->data;
}
