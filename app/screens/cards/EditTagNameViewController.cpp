#include "EditTagNameViewController.h"

#include "AlertPresenter.h"
#include "Common.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "ui_EditTagNameViewController.h"

EditTagNameViewController::EditTagNameViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::EditTagNameViewController>())
{
    ui_->setupUi(this);
    const QVariant tag = args.value(QStringLiteral("tag"));
    tagAdd_ = args.value(QStringLiteral("add"), !tag.isValid()).toBool() || !tag.canConvert<TagArgument>();
    if (!tagAdd_) orgTag_ = tag.value<TagArgument>().tag;
    setTitle(tagAdd_ ? tx("タグ追加", "Add tag") : tx("タグ編集", "Edit tags list"));
    setBackHidden(true);
    setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("cancel"), [this] { cancel(); });
    setRightBarButton(tx("保存", "Save"), QStringLiteral("save"), [this] { save(); });
    ui_->tagNameLabel->setText(tx("タグ名", "Tag name"));
    if (!tagAdd_) ui_->tagName->setText(QString::fromStdString(orgTag_.name));
    connect(ui_->tagName, &QLineEdit::returnPressed, this, &EditTagNameViewController::save);
    ui_->tagName->setFocus();
}

EditTagNameViewController::~EditTagNameViewController() = default;

void EditTagNameViewController::tagNameErr0()
{
    alerts().showAlert(tx("エラー", "Error"), tx("タグ名が不正です", "Wrong tag name"), QStringLiteral("OK"));
}

void EditTagNameViewController::tagNameErr1()
{
    alerts().showAlert(tx("エラー", "Error"), tx("既存のタグ名と重複しています", "Duplicated tag name"),
                       QStringLiteral("OK"));
}

void EditTagNameViewController::save()
{
    if (isBusy()) return;
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    const QString name = ui_->tagName->text();
    Evernote* session = &common().session();
    runService(
        [session] {
            QStringList names;
            if (const auto tags = session->listTags()) {
                for (const edam::Tag& tag : *tags)
                    names.append(QString::fromStdString(tag.name));
            }
            return names;
        },
        [this, name](ServiceOutcome<QStringList> outcome) {
            // Without the service's names the checks cannot be made: nothing is changed.
            if (!outcome.ok()) {
                common().showAnyException(outcome.error);
                return;
            }
            if (name.isEmpty()) {
                tagNameErr0();
                return;
            }
            if (outcome.value->contains(name)) {
                tagNameErr1();
                return;
            }
            if (!common().isNetworkAvailable()) {
                common().showNetworkErr();
                return;
            }
            store(name);
        },
        {ui_->tagName});
}

void EditTagNameViewController::store(const QString& name)
{
    Evernote* session = &common().session();
    const bool add = tagAdd_;
    edam::Tag tag = orgTag_;
    tag.__set_name(name.toStdString());
    runService(
        [session, add, tag] {
            if (add) {
                edam::Tag created;
                created.__set_name(tag.name);
                session->createTag(created);
            } else {
                session->updateTag(tag);
            }
        },
        [this](ServiceOutcome<bool> outcome) {
            if (!outcome.ok()) common().showAnyException(outcome.error);
            // The cards pick up the change, also after a refusal.
            common().syncNow();
            back();
        },
        {ui_->tagName});
}

void EditTagNameViewController::cancel()
{
    back();
}

void EditTagNameViewController::back()
{
    if (navigationController()) navigationController()->pop();
}
