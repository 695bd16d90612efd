#pragma once

#include <QVariantMap>

#include <memory>

#include "ViewController.h"

namespace Ui {
class SortConfigViewController;
}

// The card lists' order: a key (company, its reading, last name, its reading, created date)
// and a direction. Argument "sortKey": the stored "SORT_KEY", which the direction buttons and
// the check mark start from. Done stores it; Cancel leaves it.
class SortConfigViewController : public ViewController {
    Q_OBJECT
public:
    SortConfigViewController(ScreenContext& context, const QVariantMap& args = {});
    ~SortConfigViewController() override;

    int sortKey() const { return sortKey_; }
    void setSortKey(int key);
    void showAscend();
    void showDescend();
    void cancelConfig();
    void doneConfig();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectRow(int row);
    void showDirection(bool descending);
    void reloadTable();

    std::unique_ptr<Ui::SortConfigViewController> ui_;
    int sortKey_ = 0;
    int selectedCell_ = -1;
};
