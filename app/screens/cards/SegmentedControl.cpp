#include "SegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

SegmentedControl::SegmentedControl(const QStringList& texts, const QStringList& names, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (int i = 0; i < texts.size(); ++i) {
        auto* b = new QToolButton;
        b->setObjectName(names.value(i));
        b->setText(texts[i]);
        b->setCheckable(true);
        b->setMinimumWidth(90);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 4px 14px; border: 1px solid white; color: white;"
                                        " background: rgb(151, 199, 98); }"
                                        "QToolButton:checked { background: white; color: rgb(70, 120, 30); }"
                                        "QToolButton:focus { border: 2px solid rgb(40, 80, 20); }"));
        group_->addButton(b, i);
        row->addWidget(b);
    }
    row->addStretch(1);
    if (group_->button(0)) group_->button(0)->setChecked(true);
    connect(group_, &QButtonGroup::idClicked, this, &SegmentedControl::changed);
}

int SegmentedControl::selected() const
{
    return group_->checkedId();
}

void SegmentedControl::select(int index)
{
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

QAbstractButton* SegmentedControl::button(int index) const
{
    return group_->button(index);
}
