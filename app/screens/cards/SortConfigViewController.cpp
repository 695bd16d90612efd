#include "SortConfigViewController.h"

#include <QListWidgetItem>

#include "AllCardViewController.h"
#include "Common.h"
#include "NavigationStack.h"
#include "TagListViewController.h"
#include "ui_SortConfigViewController.h"

namespace {
struct SortRow {
    const char* ja;
    const char* en;
    int key;
};
const SortRow kRows[] = {{"会社名", "Company", 1},
                         {"会社名（よみ）", "Company Reading", 2},
                         {"姓", "Last Name", 3},
                         {"姓（よみ）", "Last Name Reading", 4},
                         {"作成日", "Created Date", 5}};
}  // namespace

SortConfigViewController::SortConfigViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::SortConfigViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("リスト並べ替え", "Sort List"));
    setBackHidden(true);
    setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("cancelConfig"), [this] { cancelConfig(); });
    setRightBarButton(tx("完了", "Done"), QStringLiteral("doneConfig"), [this] { doneConfig(); });
    ui_->labelSortKey->setText(tx("並べ替えキー", "Sorting key"));
    for (const SortRow& row : kRows) {
        auto* item = new QListWidgetItem(tx(row.ja, row.en), ui_->sortTable);
        item->setSizeHint(QSize(0, 44));
    }
    ui_->sortTable->installEventFilter(this);
    connect(ui_->sortTable, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { selectRow(ui_->sortTable->row(item)); });
    connect(ui_->ascButton, &QPushButton::clicked, this, &SortConfigViewController::showAscend);
    connect(ui_->descButton, &QPushButton::clicked, this, &SortConfigViewController::showDescend);
    const QVariant given = args.value(QStringLiteral("sortKey"));
    setSortKey(given.isValid() ? given.toInt()
                               : common().settings()->value(QLatin1String(AllCardViewController::kSortKey), 0).toInt());
    ui_->sortTable->setFocus();
}

SortConfigViewController::~SortConfigViewController() = default;

bool SortConfigViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->sortTable && TagListViewController::isReturnKey(event)) {
        selectRow(ui_->sortTable->currentRow());
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void SortConfigViewController::setSortKey(int key)
{
    sortKey_ = key;
    // The direction shown is the one stored, so Done without a change keeps the order.
    showDirection(key / 10 == 1);
    reloadTable();
}

void SortConfigViewController::showDirection(bool descending)
{
    const QString mark = QStringLiteral("\u2713 ");
    ui_->ascButton->setChecked(!descending);
    ui_->descButton->setChecked(descending);
    ui_->ascButton->setText((descending ? QString() : mark) + tx("昇順", "Ascending"));
    ui_->descButton->setText((descending ? mark : QString()) + tx("降順", "Descending"));
}

void SortConfigViewController::selectRow(int row)
{
    if (row < 0 || row >= int(std::size(kRows))) return;
    ui_->sortTable->clearSelection();
    selectedCell_ = row;
    sortKey_ = kRows[row].key;
    showDirection(false);
    reloadTable();
}

void SortConfigViewController::reloadTable()
{
    for (int row = 0; row < ui_->sortTable->count(); ++row) {
        const bool checked = row == selectedCell_ || sortKey_ % 10 == kRows[row].key;
        QListWidgetItem* item = ui_->sortTable->item(row);
        item->setData(Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void SortConfigViewController::showAscend()
{
    sortKey_ = sortKey_ % 10;
    showDirection(false);
}

void SortConfigViewController::showDescend()
{
    sortKey_ = sortKey_ % 10 + 10;
    showDirection(true);
}

void SortConfigViewController::cancelConfig()
{
    if (navigationController()) navigationController()->pop();
}

void SortConfigViewController::doneConfig()
{
    common().settings()->setValue(QLatin1String(AllCardViewController::kSortKey), sortKey_);
    if (navigationController()) navigationController()->pop();
}
