#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
namespace Ui {
class DetailCell;
}

// One row of the detail screen: an icon that starts the row's action, and the row's value.
class DetailCell : public QWidget {
    Q_OBJECT
public:
    explicit DetailCell(QWidget* parent = nullptr);
    ~DetailCell() override;

    QToolButton* icon() const;
    QLabel* data() const;

signals:
    void iconTapped();

private:
    std::unique_ptr<Ui::DetailCell> ui_;
};
