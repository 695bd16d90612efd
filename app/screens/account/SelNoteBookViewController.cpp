#include "SelNoteBookViewController.h"

#include <QDebug>
#include <QPainter>
#include <QStyledItemDelegate>

#include "Common.h"
#include "NavigationStack.h"
#include "ScreenKeys.h"
#include "ui_SelNoteBookViewController.h"

namespace {

constexpr int kCheckedRole = Qt::UserRole + 1;

// A row with the notebook's name and, on the chosen row, a check mark at its right end.
class CheckMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(kCheckedRole).toBool()) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(96, 150, 50), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QRect r = option.rect;
        const QPointF o(r.right() - 30, r.center().y());
        painter->drawPolyline(QPolygonF{o + QPointF(0, 0), o + QPointF(5, 5), o + QPointF(15, -6)});
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(std::max(s.height(), 40));
        return s;
    }
};

}  // namespace

SelNoteBookViewController::SelNoteBookViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::SelNoteBookViewController>())
{
    ui_->setupUi(this);
    noteBookList_ = args.value(QStringLiteral("noteBookList")).value<NotebookList>();
    hideCancel_ = args.value(QStringLiteral("hideCancel")).toBool();

    setTitle(tx("ノートブック選択", "Select notebook"));
    setBackHidden(true);
    if (!hideCancel_) {
        setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("btnCancel"), [this] { cancel(); });
        ScreenKeys::onEscape(this, [this] { cancel(); });
    }
    setRightBarButton(tx("完了", "Done"), QStringLiteral("btnDone"), [this] { selected(); });

    ui_->prompt->setText(
        tx("名刺を保存するノートブックを選んでください。", "Choose the notebook your cards are kept in."));
    ui_->btnCreateNoteBook->setText(tx("新規作成...", "New notebook..."));
    ui_->selNoteBook->setItemDelegate(new CheckMarkDelegate(ui_->selNoteBook));
    for (const edam::Notebook& notebook : noteBookList_.items)
        ui_->selNoteBook->addItem(QString::fromStdString(notebook.name));
    ui_->selNoteBook->setStyleSheet(QStringLiteral(
        "QListWidget { font-size: 15px; background: white; border: 1px solid rgb(200, 198, 182); }"
        "QListWidget::item { padding-left: 10px; border-bottom: 1px solid rgb(232, 230, 220); color: black; }"
        "QListWidget::item:selected { background: rgb(236, 245, 226); color: black; }"));

    // A click, or the arrow keys, move the check mark; Return (or a double click) confirms.
    connect(ui_->selNoteBook, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> items = ui_->selNoteBook->selectedItems();
        setSelectedCell(items.isEmpty() ? selectedCell_ : ui_->selNoteBook->row(items.first()));
    });
    connect(ui_->selNoteBook, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        setSelectedCell(ui_->selNoteBook->row(item));
        selected();
    });
    connect(ui_->btnCreateNoteBook, &QPushButton::clicked, this, [this] { createNoteBook(); });
}

SelNoteBookViewController::~SelNoteBookViewController() = default;

void SelNoteBookViewController::viewDidAppear()
{
    ui_->selNoteBook->setFocus(Qt::OtherFocusReason);
}

void SelNoteBookViewController::setSelectedCell(int row)
{
    if (row < -1 || row >= ui_->selNoteBook->count()) return;
    selectedCell_ = row;
    for (int i = 0; i < ui_->selNoteBook->count(); ++i)
        ui_->selNoteBook->item(i)->setData(kCheckedRole, i == row);
}

void SelNoteBookViewController::selectNoteBook(int row)
{
    const QString name = QString::fromStdString(noteBookList_.items.at(size_t(row)).name);
    auto defaults = common().settings();
    defaults->setValue(QString::fromLatin1(Common::kNotebookName), name);
    defaults->sync();
    qInfo("Notebook %s is saved as target notebook", qPrintable(name));
}

void SelNoteBookViewController::selected()
{
    if (selectedCell_ < 0) return;
    selectNoteBook(selectedCell_);
    common().syncEvernote();
    pushScreen(QStringLiteral("MenuViewController"));
}

void SelNoteBookViewController::cancel()
{
    if (hideCancel_) return;
    if (NavigationStack* nav = navigationController()) nav->pop();
}

void SelNoteBookViewController::createNoteBook()
{
    pushScreen(QStringLiteral("NewNBViewController"));
}
