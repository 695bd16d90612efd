#pragma once

#include <QVariantMap>

#include <memory>

#include "ScreenArguments.h"
#include "ViewController.h"

// A tag of the service handed to the name form (a plain holder: the service's types declare
// an ordering they do not define).
struct TagArgument {
    edam::Tag tag;
};
Q_DECLARE_METATYPE(TagArgument)

namespace Ui {
class EditTagNameViewController;
}

// The name of a tag, new ("add": true) or renamed ("tag": a TagArgument). Save checks
// the name against the service's tags, creates or renames it, then syncs and goes back.
class EditTagNameViewController : public ViewController {
    Q_OBJECT
public:
    EditTagNameViewController(ScreenContext& context, const QVariantMap& args = {});
    ~EditTagNameViewController() override;

    bool tagAdd() const { return tagAdd_; }
    void save();
    void cancel();
    void tagNameErr0();
    void tagNameErr1();

private:
    void store(const QString& name);
    void back();

    std::unique_ptr<Ui::EditTagNameViewController> ui_;
    bool tagAdd_ = true;
    edam::Tag orgTag_;
};
