#pragma once

#include <QStringList>
#include <QVariantMap>

#include <memory>

#include "ViewController.h"

namespace Ui {
class TagEditViewController;
}

// The tag editor: a row opens the name form to rename that tag, Add tag opens it for a new
// one, Delete removes a tag from every note of the account on the service (asked first).
// The system tags offer neither. A sync follows each change. Argument "tags": the names.
class TagEditViewController : public ViewController {
    Q_OBJECT
public:
    TagEditViewController(ScreenContext& context, const QVariantMap& args = {});
    ~TagEditViewController() override;

    QStringList tagList() const { return tagList_; }
    void editTagName(int row);
    void createTag();
    void deleteTag(int row);
    void viewWillAppear() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editable(int row) const;
    void showContextMenu(const QPoint& pos);

    std::unique_ptr<Ui::TagEditViewController> ui_;
    QStringList tagList_;
};
