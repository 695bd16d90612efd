#pragma once

#include <QVariantMap>

#include <memory>

#include "ScreenArguments.h"
#include "ViewController.h"

namespace Ui {
class SelNoteBookViewController;
}

// The notebook chooser: the account's notebooks with a check mark on the one picked (none at
// first); Done makes it the target notebook, starts a sync and opens home. "New" opens the
// creation screen. Arguments: "noteBookList" (NotebookList), "hideCancel" (bool).
class SelNoteBookViewController : public ViewController {
    Q_OBJECT
public:
    SelNoteBookViewController(ScreenContext& context, const QVariantMap& args = {});
    ~SelNoteBookViewController() override;

    void viewDidAppear() override;

    // Moves the check mark to row (-1: none).
    void setSelectedCell(int row);
    int selectedCell() const { return selectedCell_; }
    void selected();
    void cancel();
    void createNoteBook();
    void selectNoteBook(int row);

private:
    std::unique_ptr<Ui::SelNoteBookViewController> ui_;
    NotebookList noteBookList_;
    bool hideCancel_ = false;
    int selectedCell_ = -1;
};
