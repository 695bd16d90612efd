#include "TagEditViewController.h"

#include <QKeyEvent>
#include <QMenu>

#include "AlertPresenter.h"
#include "Common.h"
#include "EditTagNameViewController.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "TagListViewController.h"
#include "ui_TagEditViewController.h"

namespace {
// The first tag of the service with that name; none when it lists none of that name.
std::optional<edam::Tag> findTag(Evernote& session, const QString& name)
{
    const std::optional<std::vector<edam::Tag>> tags = session.listTags();
    if (tags) {
        for (const edam::Tag& tag : *tags) {
            if (tag.__isset.name && QString::fromStdString(tag.name) == name) return tag;
        }
    }
    return std::nullopt;
}
}  // namespace

TagEditViewController::TagEditViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::TagEditViewController>())
{
    ui_->setupUi(this);
    tagList_ = args.value(QStringLiteral("tags")).toStringList();
    setTitle(tx("タグリスト編集", "Tags list"));
    setBackHidden(true);
    setLeftBarButton(tx("戻る", "Back"), QStringLiteral("goBack"), [this] {
        if (navigationController()) navigationController()->pop();
    });
    ui_->createTag->setText(tx("タグ追加", "Add tag"));
    ui_->deleteTag->setText(tx("削除", "Delete"));
    connect(ui_->createTag, &QPushButton::clicked, this, &TagEditViewController::createTag);
    connect(ui_->deleteTag, &QPushButton::clicked, this, [this] { deleteTag(ui_->TagEdit->currentRow()); });
    connect(ui_->TagEdit, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { editTagName(ui_->TagEdit->row(item)); });
    connect(ui_->TagEdit, &QListWidget::currentRowChanged, this,
            [this](int row) { ui_->deleteTag->setEnabled(editable(row)); });
    connect(ui_->TagEdit, &QWidget::customContextMenuRequested, this, &TagEditViewController::showContextMenu);
    ui_->TagEdit->installEventFilter(this);
}

TagEditViewController::~TagEditViewController() = default;

void TagEditViewController::viewWillAppear()
{
    TagListViewController::fillRows(ui_->TagEdit, tagList_, common());
    for (int row = 0; row < ui_->TagEdit->count(); ++row) {
        if (editable(row)) continue;
        QListWidgetItem* item = ui_->TagEdit->item(row);
        item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        item->setToolTip(tx("このタグは変更できません", "This tag cannot be changed"));
    }
    ui_->deleteTag->setEnabled(editable(ui_->TagEdit->currentRow()));
}

bool TagEditViewController::editable(int row) const
{
    return row >= 0 && row < tagList_.size() && !TagListViewController::isSystemTag(tagList_.at(row));
}

void TagEditViewController::editTagName(int row)
{
    if (!editable(row)) return;
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        ui_->TagEdit->clearSelection();
        return;
    }
    qInfo("Cell index %d was selected", row);
    setTitle(tx("タグ編集", "Edit tags"));
    Evernote* session = &common().session();
    const QString name = tagList_.at(row);
    runService([session, name] { return findTag(*session, name); },
               [this](ServiceOutcome<std::optional<edam::Tag>> outcome) {
                   if (!outcome.ok()) {
                       common().showAnyException(outcome.error);
                       return;
                   }
                   if (!outcome.value || !*outcome.value) return;
                   pushScreen(QStringLiteral("EditTagNameViewController"),
                              {{QStringLiteral("add"), false},
                               {QStringLiteral("tag"), QVariant::fromValue(TagArgument{**outcome.value})}});
               },
               {ui_->TagEdit, ui_->createTag, ui_->deleteTag});
}

void TagEditViewController::createTag()
{
    setTitle(tx("タグ追加", "Add tag"));
    pushScreen(QStringLiteral("EditTagNameViewController"), {{QStringLiteral("add"), true}});
}

void TagEditViewController::deleteTag(int row)
{
    if (!editable(row)) return;
    const QString name = tagList_.at(row);
    QPointer<TagEditViewController> self(this);
    // Removing a tag takes it off every note of the account: asked first.
    alerts().ask(tx("削除確認", "Confirmation"), tx("削除してもよろしいですか？", "OK to delete?"),
                 {tx("いいえ", "NO"), tx("はい", "YES")}, [self, name](int button) {
                     if (!self || button != 1) return;
                     struct Result {
                         bool found = false;
                         std::exception_ptr deleteError;
                     };
                     Evernote* session = &self->common().session();
                     self->runService(
                         [session, name] {
                             Result result;
                             const std::optional<edam::Tag> tag = findTag(*session, name);
                             if (!tag) return result;
                             result.found = true;
                             try {
                                 session->deleteTag(tag->guid);
                             } catch (...) {
                                 result.deleteError = std::current_exception();
                             }
                             return result;
                         },
                         [self](ServiceOutcome<Result> outcome) {
                             if (!outcome.ok()) {
                                 self->common().showAnyException(outcome.error);
                                 return;
                             }
                             if (!outcome.value->found) return;
                             if (outcome.value->deleteError)
                                 self->common().showAnyException(outcome.value->deleteError);
                             self->common().syncNow();
                         },
                         {self->ui_->TagEdit, self->ui_->createTag, self->ui_->deleteTag});
                 });
}

void TagEditViewController::showContextMenu(const QPoint& pos)
{
    const int row = ui_->TagEdit->row(ui_->TagEdit->itemAt(pos));
    if (!editable(row)) return;
    QMenu menu(this);
    QAction* rename = menu.addAction(tx("名前を変更", "Rename"));
    QAction* remove = menu.addAction(tx("削除", "Delete"));
    QAction* chosen = menu.exec(ui_->TagEdit->viewport()->mapToGlobal(pos));
    if (chosen == rename)
        editTagName(row);
    else if (chosen == remove)
        deleteTag(row);
}

bool TagEditViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->TagEdit && TagListViewController::isReturnKey(event)) {
        editTagName(ui_->TagEdit->currentRow());
        return true;
    }
    if (watched == ui_->TagEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteTag(ui_->TagEdit->currentRow());
        return true;
    }
    return ViewController::eventFilter(watched, event);
}
