#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// Two or more exclusive page buttons side by side, for a screen's title (Details / Memo).
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    // texts and the buttons' object names, in order; the first is selected.
    SegmentedControl(const QStringList& texts, const QStringList& names, QWidget* parent = nullptr);

    int selected() const;
    void select(int index);
    QAbstractButton* button(int index) const;

signals:
    void changed(int index);

private:
    QButtonGroup* group_;
};
