#include "CalendarsViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>

#include "Common.h"
#include "ui_CalendarsViewController.h"

CalendarsViewController::CalendarsViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::CalendarsViewController>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("CalendarsViewController"));
    setTitle(tx("カレンダー", "Calendars"));
    ui_->explain->setText(tx(
        "カレンダー画面で読むカレンダーです。iCalendar 形式（.ics）のファイルか、それを収めたフォルダを選んでください。",
        "The calendars the calendar screen reads: iCalendar (.ics) files, or folders that hold them."));
    ui_->addFileButton->setText(tx("ファイルを追加…", "Add Files…"));
    ui_->addFolderButton->setText(tx("フォルダを追加…", "Add Folder…"));
    ui_->removeButton->setText(tx("削除", "Remove"));
    ui_->calendarList->installEventFilter(this);

    for (const QString& p : common().settings()->value(QLatin1String(kCalendarPaths)).toStringList())
        ui_->calendarList->addItem(QDir::toNativeSeparators(p));
    ui_->removeButton->setEnabled(false);
    connect(ui_->calendarList, &QListWidget::itemSelectionChanged, this,
            [this] { ui_->removeButton->setEnabled(!ui_->calendarList->selectedItems().isEmpty()); });
    connect(ui_->addFileButton, &QPushButton::clicked, this, &CalendarsViewController::chooseFiles);
    connect(ui_->addFolderButton, &QPushButton::clicked, this, &CalendarsViewController::chooseFolder);
    connect(ui_->removeButton, &QPushButton::clicked, this, &CalendarsViewController::removeSelected);
}

CalendarsViewController::~CalendarsViewController() = default;

QStringList CalendarsViewController::paths() const
{
    QStringList out;
    for (int i = 0; i < ui_->calendarList->count(); ++i)
        out.append(QDir::fromNativeSeparators(ui_->calendarList->item(i)->text()));
    return out;
}

void CalendarsViewController::addPaths(const QStringList& paths)
{
    for (const QString& p : paths) {
        const QString clean = QDir::cleanPath(p);
        if (!clean.isEmpty() && !this->paths().contains(clean))
            ui_->calendarList->addItem(QDir::toNativeSeparators(clean));
    }
    store();
}

void CalendarsViewController::removeSelected()
{
    const auto selected = ui_->calendarList->selectedItems();
    if (selected.isEmpty()) return;
    for (QListWidgetItem* item : selected)
        delete item;
    store();
}

void CalendarsViewController::store()
{
    common().settings()->setValue(QLatin1String(kCalendarPaths), paths());
}

void CalendarsViewController::chooseFiles()
{
    auto* dialog = new QFileDialog(this, tx("カレンダーファイルを選択", "Choose Calendar Files"), QDir::homePath(),
                                   tx("iCalendar ファイル (*.ics)", "iCalendar files (*.ics)"));
    dialog->setObjectName(QStringLiteral("calendarFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, &CalendarsViewController::addPaths);
    dialog->open();
}

void CalendarsViewController::chooseFolder()
{
    auto* dialog =
        new QFileDialog(this, tx("カレンダーのフォルダを選択", "Choose a Calendar Folder"), QDir::homePath());
    dialog->setObjectName(QStringLiteral("calendarFolderDialog"));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, &CalendarsViewController::addPaths);
    dialog->open();
}

bool CalendarsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->calendarList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            removeSelected();
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}
