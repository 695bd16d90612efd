#include "AddFieldViewController.h"

#include "ui_AddFieldViewController.h"

#include "Common.h"
#include "NavigationStack.h"
#include "OptionalFields.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

AddFieldViewController::AddFieldViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::AddFieldViewController>())
{
    ui_->setupUi(this);
    on_ = OptionalFields::readOn(*common().settings());
    setTitle(tx("フィールド追加", "add field"));
    setBackHidden(true);
    setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("cancelButton"), [this] { cancel(); });
    QPushButton* done = setRightBarButton(tx("完了", "Done"), QStringLiteral("doneButton"), [this] { saveField(); });
    done->setDefault(true);
    ui_->fieldTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->fieldTable->installEventFilter(this);
    connect(ui_->fieldTable, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleRow(ui_->fieldTable->row(item)); });
    reloadTable();
    ui_->fieldTable->setCurrentRow(0);
    ui_->fieldTable->setFocus();
}

AddFieldViewController::~AddFieldViewController() = default;

void AddFieldViewController::reloadTable()
{
    const int current = ui_->fieldTable->currentRow();
    QSignalBlocker block(ui_->fieldTable);
    ui_->fieldTable->clear();
    for (const OptionalFields::Field& f : OptionalFields::all()) {
        auto* item = new QListWidgetItem(OptionalFields::label(f, isJP()), ui_->fieldTable);
        item->setData(Qt::UserRole, QString::fromLatin1(f.key));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // the row toggles, not the box alone
        item->setCheckState(on_.contains(QLatin1String(f.key)) ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, 36));
    }
    if (current >= 0) ui_->fieldTable->setCurrentRow(current);
}

bool AddFieldViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->fieldTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            toggleRow(ui_->fieldTable->currentRow());
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void AddFieldViewController::toggleRow(int row)
{
    if (row < 0 || row >= OptionalFields::kCount) return;
    const QString key = QLatin1String(OptionalFields::all()[size_t(row)].key);
    if (!on_.remove(key)) on_.insert(key);
    reloadTable();
}

void AddFieldViewController::saveField()
{
    OptionalFields::write(*common().settings(), on_);
    if (navigationController()) navigationController()->pop();
}

void AddFieldViewController::cancel()
{
    if (navigationController()) navigationController()->pop();
}
