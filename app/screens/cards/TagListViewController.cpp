#include "TagListViewController.h"

#include <QCollator>
#include <QKeyEvent>

#include "Common.h"
#include "ui_TagListViewController.h"

TagListViewController::TagListViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::TagListViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("タグリスト", "Tags list"));
    setRightBarButton(tx("編集", "Edit"), QStringLiteral("edit"), [this] { edit(); });
    tagList_ = common().getExistTagNames();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(tagList_.begin(), tagList_.end(), collator);
    connect(ui_->tagTable, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showTagName(ui_->tagTable->row(item)); });
    ui_->tagTable->installEventFilter(this);
    fillRows(ui_->tagTable, tagList_, common());
}

bool TagListViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->tagTable && isReturnKey(event)) {
        showTagName(ui_->tagTable->currentRow());
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

bool TagListViewController::isReturnKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

TagListViewController::~TagListViewController() = default;

QString TagListViewController::rowText(const QString& name, int count)
{
    return count == 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(count);
}

bool TagListViewController::isSystemTag(const QString& name)
{
    return name == QLatin1String(EvNote::kTagScanned) || name == QLatin1String(EvNote::kTagBulkScanned) ||
           name == QLatin1String(EvNote::kTagFavorites);
}

void TagListViewController::fillRows(QListWidget* table, const QStringList& names, const Common& common)
{
    const int current = table->currentRow();
    table->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(rowText(name, int(common.notesWithTag(name).size())), table);
        item->setData(Qt::UserRole, name);
        item->setSizeHint(QSize(0, 40));
    }
    if (current >= 0 && current < table->count()) table->setCurrentRow(current);
}

void TagListViewController::viewWillAppear()
{
    fillRows(ui_->tagTable, tagList_, common());
}

void TagListViewController::showTagName(int row)
{
    if (row < 0 || row >= tagList_.size()) return;
    pushScreen(QStringLiteral("AllCardViewController"),
               {{QStringLiteral("type"), 4}, {QStringLiteral("tag"), tagList_.at(row)}});
}

void TagListViewController::edit()
{
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(QStringLiteral("TagEditViewController"), {{QStringLiteral("tags"), tagList_}});
}
