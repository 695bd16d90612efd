#pragma once

#include <QSet>
#include <QString>

#include <memory>

#include "ViewController.h"

namespace Ui {
class AddFieldViewController;
}

// The optional-field checklist: twelve switches, each a row with a check mark. Done writes
// all twelve user defaults; Cancel writes nothing.
class AddFieldViewController : public ViewController {
    Q_OBJECT
public:
    AddFieldViewController(ScreenContext& context, const QVariantMap& args);
    ~AddFieldViewController() override;

    // The switches as shown (not yet stored).
    const QSet<QString>& switchesOn() const { return on_; }

    void saveField();
    void cancel();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reloadTable();
    void toggleRow(int row);

    std::unique_ptr<Ui::AddFieldViewController> ui_;
    QSet<QString> on_;
};
