#include "CalendarViewController.h"

#include <QDebug>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeWidget>

#include "AlertPresenter.h"
#include "CalendarCell.h"
#include "CalendarGroups.h"
#include "Common.h"
#include "NavigationStack.h"
#include "ui_CalendarViewController.h"

namespace {

constexpr int kIndexRole = Qt::UserRole + 1;

}  // namespace

CalendarViewController::CalendarViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::CalendarViewController>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("CalendarViewController"));
    setTitle(tx("カレンダー", "Calendar"));
    ui_->emptyLabel->setText(tx("表示できるイベントがありません", "No events to show"));
    ui_->emptyLabel->setForegroundRole(QPalette::PlaceholderText);
    ui_->calTable->installEventFilter(this);
    connect(ui_->calTable, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { chooseItem(item); });

    eventArray_ = args.value(QStringLiteral("eventArray")).value<QList<CalendarEvent>>();
    strYearMonth_ = args.value(QStringLiteral("strYearMonth")).toStringList();
    fromMemo_ = args.value(QStringLiteral("fromMemo")).toBool();
    note_ = args.value(QStringLiteral("note")).value<EvNotePtr>();
    reload();
}

CalendarViewController::~CalendarViewController() = default;

QTreeWidget* CalendarViewController::calTable() const
{
    return ui_->calTable;
}

void CalendarViewController::setEventArray(const QList<CalendarEvent>& events)
{
    eventArray_ = events;
    reload();
}

void CalendarViewController::setStrYearMonth(const QStringList& headers)
{
    strYearMonth_ = headers;
    reload();
}

void CalendarViewController::reload()
{
    QTreeWidget* table = ui_->calTable;
    table->clear();
    const QList<CalendarGroup> groups = CalendarGroups::make(eventArray_);
    const QLocale enUS(QLocale::English, QLocale::UnitedStates);
    QFont headerFont = table->font();
    headerFont.setBold(true);
    for (int k = 0; k < groups.size(); ++k) {
        const CalendarGroup& g = groups[k];
        auto* section = new QTreeWidgetItem(table);
        // The opener's header when it gave one for this section, else the group's own.
        section->setText(0, k < strYearMonth_.size() ? strYearMonth_[k] : g.header);
        section->setFlags(Qt::ItemIsEnabled);
        section->setFont(0, headerFont);
        section->setBackground(0, table->palette().alternateBase());
        section->setSizeHint(0, QSize(0, 30));
        section->setFirstColumnSpanned(true);
        for (int i = g.first; i < g.first + g.count; ++i) {
            const CalendarEvent& e = eventArray_[i];
            auto* row = new QTreeWidgetItem(section);
            row->setData(0, kIndexRole, i);
            row->setFlags(Qt::ItemIsEnabled);
            auto* cell = new CalendarCell;
            cell->setObjectName(QStringLiteral("Cell"));
            cell->index = i;
            cell->date()->setText(enUS.toString(e.eventDate.toLocalTime(), QStringLiteral("dd")));
            cell->eventName()->setText(e.eventTitle);
            row->setSizeHint(0, cell->sizeHint());
            table->setItemWidget(row, 0, cell);
        }
    }
    table->expandAll();
    table->setVisible(!eventArray_.isEmpty());
    ui_->emptyLabel->setVisible(eventArray_.isEmpty());
    if (QTreeWidgetItem* first = table->topLevelItem(0); first && first->childCount() > 0)
        table->setCurrentItem(first->child(0));
}

QString CalendarViewController::getTitle(int index) const
{
    return index >= 0 && index < eventArray_.size() ? eventArray_[index].eventTitle : QString();
}

void CalendarViewController::chooseItem(QTreeWidgetItem* item)
{
    if (!item || !item->parent()) return;  // a header
    choose(item->data(0, kIndexRole).toInt());
}

void CalendarViewController::choose(int index)
{
    if (index < 0 || index >= eventArray_.size()) return;
    selectedCell_ = index;
    if (fromMemo_) {
        if (note_) note_->setMemo(getTitle(index));
        if (navigationController()) navigationController()->pop();
        return;
    }
    showList(index);
}

void CalendarViewController::showList(int index)
{
    const QDateTime at = eventArray_[index].eventDate;
    const QDateTime from = at.addSecs(-kRangeSeconds);
    const QDateTime to = at.addSecs(kRangeSeconds);
    qDebug("Event range from: %s", qPrintable(from.toString(QStringLiteral("yyyy-MM-dd"))));
    qDebug("Event range to: %s", qPrintable(to.toString(QStringLiteral("yyyy-MM-dd"))));
    if (!common().notesScheduleSearchList(from, to).isEmpty()) {
        pushScreen(QStringLiteral("AllCardViewController"),
                   {{QStringLiteral("type"), 2}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}});
        return;
    }
    alerts().showAlert(tx("エラーメッセージ", "Error message"),
                       tx("対象となる名刺情報が存在しません", "Corresponding cards do not exist"),
                       QStringLiteral("OK"));
}

bool CalendarViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->calTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseItem(ui_->calTable->currentItem());
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}
