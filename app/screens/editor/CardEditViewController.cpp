#include "CardEditViewController.h"

#include "CalendarGathering.h"

#include "ui_CardEditViewController.h"

#include "AlertPresenter.h"
#include "Common.h"
#include "EvNote.h"
#include "GlyphIcon.h"
#include "NavigationStack.h"
#include "OptionalFields.h"
#include "PhotoStrip.h"
#include "SegmentedControl.h"
#include "vlCellViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

namespace {

const QColor kTint(151, 199, 98);
const QColor kBeige(224, 222, 205);

QString memoPlaceholder()
{
    return QString::fromUtf8(CardEditViewController::kMemoPlaceholder);
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar::ParagraphSeparator) ||
           text.contains(QChar::LineSeparator);
}

}  // namespace

CardEditViewController::CardEditViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::CardEditViewController>())
{
    ui_->setupUi(this);
    original_ = args.value(QStringLiteral("note")).value<EvNotePtr>();
    if (!original_) original_ = std::make_shared<EvNote>();
    note_ = original_->editCopy();

    buildBar();

    strip_ = new PhotoStrip(ui_->hScrollView);
    connect(strip_, &PhotoStrip::thumbnailTapped, this, &CardEditViewController::tapThumbnail);
    ui_->addPictureButton->setIcon(GlyphIcon::make(QStringLiteral("+"), Qt::white));
    ui_->addPictureButton->setToolTip(tx("写真を追加", "Add photo"));
    ui_->addPictureButton->setAccessibleName(tx("写真を追加", "Add photo"));
    ui_->addPictureButton->setMinimumHeight(ui_->hScrollView->minimumHeight());
    connect(ui_->addPictureButton, &QToolButton::clicked, this, &CardEditViewController::tapAddPicture);

    ui_->scrollContents->setObjectName(QStringLiteral("scrollContents"));
    setStyleSheet(QStringLiteral(
        "#scrollContents, #memoPage { background: rgb(224, 222, 205); }"
        "#nameTable, #companyTable, #addressTable, #fieldTable { background: white; border: 1px solid rgb(200, 198, 180);"
        " border-radius: 8px; }"
        "#tagGroup { font-weight: bold; }"
        "#addPictureButton { background: rgb(63, 63, 63); border: none; padding: 0 14px; }"
        "#addPictureButton:focus { border: 2px solid rgb(151, 199, 98); }"));
    ui_->addFieldTable->setText(tx("フィールドを追加", "add field"));
    ui_->addFieldTable->setIcon(GlyphIcon::make(QStringLiteral("+"), QColor(40, 140, 40), 20));
    connect(ui_->addFieldTable, &QPushButton::clicked, this, &CardEditViewController::openChecklist);
    ui_->tagGroup->setTitle(tx("タグの設定", "set tags"));

    ui_->txtMemo->setPlaceholderText(memoPlaceholder());
    ui_->txtMemo->setFont([] {
        QFont f;
        f.setPointSize(14);
        return f;
    }());
    ui_->txtMemo->installEventFilter(this);
    connect(ui_->txtMemo, &QPlainTextEdit::textChanged, this, &CardEditViewController::memoChanged);
    ui_->calView->setIcon(GlyphIcon::make(QStringLiteral("\u25A6"), QColor(60, 60, 60)));
    ui_->calView->setText(tx("カレンダー", "Calendar"));
    ui_->calView->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ui_->calView->setToolTip(tx("カレンダーからメモへ", "Memo from the calendar"));
    ui_->calView->setAccessibleName(ui_->calView->toolTip());
    connect(ui_->calView, &QToolButton::clicked, this, &CardEditViewController::tapCalendar);

    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &CardEditViewController::doneSelect);

    changeSegment(0);
}

CardEditViewController::~CardEditViewController()
{
    // left without Save or Cancel: the card stays as it was
    if (!finished_ && note_) note_->discardEdit(*original_);
}

void CardEditViewController::buildBar()
{
    setBackHidden(true);
    cancelButton_ =
        setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("cancelButton"), [this] { cancelPhoto(); });
    doneButton_ = setRightBarButton(original_->isNew() ? tx("登録", "Save") : tx("完了", "Done"),
                                    QStringLiteral("doneButton"), [this] { doneSelect(); });
    doneButton_->setToolTip(doneButton_->text() + QStringLiteral(" (Ctrl+S)"));

    segmentedControl_ = new SegmentedControl({tx("詳細", "Details"), tx("メモ", "Memo")},
                                             {QStringLiteral("detailsSegment"), QStringLiteral("memoSegment")});
    connect(segmentedControl_, &SegmentedControl::changed, this, &CardEditViewController::changeSegment);
    setTitleWidget(segmentedControl_);
}

// ---- rows ----

int CardEditViewController::rowOfNameTable() const
{
    return int(CardEditRows::visibleRows(CardEditRows::NameTable, switches_).size());
}
int CardEditViewController::rowOfCompanyTable() const
{
    return int(CardEditRows::visibleRows(CardEditRows::CompanyTable, switches_).size());
}
int CardEditViewController::rowOfAddressTable() const
{
    return int(CardEditRows::visibleRows(CardEditRows::AddressTable, switches_).size());
}
int CardEditViewController::sectionOfFieldTable() const
{
    return int(CardEditRows::visibleRows(CardEditRows::FieldTable, switches_).size());
}
int CardEditViewController::rowOfTagTable() const
{
    return note_->tags() ? int(note_->tags()->size()) : 0;
}
QString CardEditViewController::labelNameTable(int row, int kind) const
{
    return CardEditRows::text(CardEditRows::NameTable, row, kind, switches_);
}
QString CardEditViewController::labelCompanyTable(int row, int kind) const
{
    return CardEditRows::text(CardEditRows::CompanyTable, row, kind, switches_);
}
QString CardEditViewController::labelAddressTable(int row, int kind) const
{
    return CardEditRows::text(CardEditRows::AddressTable, row, kind, switches_);
}
QString CardEditViewController::labelFieldTable(int section, int kind) const
{
    return CardEditRows::text(CardEditRows::FieldTable, section, kind, switches_);
}

QList<vlCellViewController*> CardEditViewController::cells() const
{
    return cells_;
}

// ---- appearance ----

void CardEditViewController::viewWillAppear()
{
    switches_ = OptionalFields::readOn(*common().settings());
    fieldNames_ = CardEditRows::fieldNames(switches_);
    {
        QSignalBlocker block(ui_->txtMemo);
        ui_->txtMemo->setPlainText(note_->memo());
        lastMemo_ = ui_->txtMemo->toPlainText();
    }
    reloadTables();
    reloadHScrollView();
    if (firstAppear_) downloadMissingPhotos();
}

void CardEditViewController::viewDidAppear()
{
    if (firstAppear_ && !cells_.isEmpty() && !stayup_) cells_.front()->myTextField()->setFocus();
    firstAppear_ = false;
}

void CardEditViewController::viewWillDisappear()
{
    // another screen comes over the editor (checklist, viewer, calendar): what was typed stays
    // in the copy, which only Save hands to the card
    if (!finished_) updateNote();
}

void CardEditViewController::reloadTables()
{
    for (vlCellViewController* cell : std::as_const(cells_))
        cell->deleteLater();
    cells_.clear();
    tf_ = nullptr;
    fillTable(CardEditRows::NameTable, ui_->nameTable);
    fillTable(CardEditRows::CompanyTable, ui_->companyTable);
    fillTable(CardEditRows::AddressTable, ui_->addressTable);
    fillTable(CardEditRows::FieldTable, ui_->fieldTable);

    ui_->tagTable->clear();
    for (const QString& tag : note_->tags().value_or(QStringList()))
        ui_->tagTable->addItem(tag);
    ui_->tagTable->setFixedHeight(qMax(1, rowOfTagTable()) * 26 + 6);
    ui_->tagGroup->setVisible(rowOfTagTable() > 0);

    // tab order: the rows in their order, then the "add field" row
    QWidget* previous = nullptr;
    for (vlCellViewController* cell : std::as_const(cells_)) {
        if (previous) setTabOrder(previous, cell->myTextField());
        previous = cell->myTextField();
    }
    if (previous) setTabOrder(previous, ui_->addFieldTable);
}

void CardEditViewController::fillTable(CardEditRows::Table table, QFrame* frame)
{
    auto* layout = static_cast<QVBoxLayout*>(frame->layout());
    for (const CardEditRows::Row& row : CardEditRows::visibleRows(table, switches_)) {
        auto* cell = new vlCellViewController(frame);
        cell->setNote(note_);
        cell->setIsDirty(false);
        const QString key = CardEditRows::boundKey(table, row, *note_);
        cell->setObjectName(key);
        cell->myLabel()->setText(QString::fromUtf8(isJP() ? row.ja : row.en));
        cell->myTextField()->setObjectName(key + QStringLiteral("Field"));
        cell->myTextField()->setAccessibleName(QString::fromUtf8(isJP() ? row.ja : (*row.en ? row.en : row.ja)));
        cell->setNoteProperty(key);
        connect(cell, &vlCellViewController::textFieldShouldBeginEditing, this,
                &CardEditViewController::textFieldShouldBeginEditing);
        connect(cell, &vlCellViewController::textFieldShouldReturn, this,
                &CardEditViewController::textFieldShouldReturn);
        layout->addWidget(cell);
        cells_.append(cell);
    }
}

void CardEditViewController::reloadHScrollView()
{
    strip_->reload(note_);
}

void CardEditViewController::downloadMissingPhotos()
{
    if (note_->isNew() || !PhotoStrip::hasMissingPhoto(*note_)) return;
    EvNotePtr note = note_;
    runService([note] { return note->loadPhotosFromEverNote(); },
               [this](ServiceOutcome<bool>) { reloadHScrollView(); });
}

// ---- editing ----

void CardEditViewController::textFieldShouldBeginEditing(vlCellViewController* cell)
{
    tf_ = cell;
    ui_->scrollView->ensureWidgetVisible(cell, 0, 120);
}

void CardEditViewController::textFieldShouldReturn(vlCellViewController* cell)
{
    // Return ends this field's editing and goes on to the next row
    const int i = cells_.indexOf(cell);
    if (i >= 0 && i + 1 < cells_.size())
        cells_[i + 1]->myTextField()->setFocus(Qt::TabFocusReason);
    else
        ui_->addFieldTable->setFocus(Qt::TabFocusReason);
}

bool CardEditViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->txtMemo) {
        if (event->type() == QEvent::FocusIn && ui_->txtMemo->toPlainText() == memoPlaceholder()) ui_->txtMemo->clear();
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // the memo takes no line breaks: Return ends its editing
                ui_->calView->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return ViewController::eventFilter(watched, event);
}

void CardEditViewController::memoChanged()
{
    const QString text = ui_->txtMemo->toPlainText();
    if (!hasLineBreak(text)) {
        lastMemo_ = text;
        return;
    }
    // a pasted line break is refused like a typed one
    QSignalBlocker block(ui_->txtMemo);
    ui_->txtMemo->setPlainText(lastMemo_);
    ui_->txtMemo->moveCursor(QTextCursor::End);
}

void CardEditViewController::updateNote()
{
    for (vlCellViewController* cell : std::as_const(cells_)) {
        // a changed field is taken whether or not Return was pressed
        if (cell->isDirty() || cell->textChangedFromCard())
            note_->setValueForField(cell->noteProperty(), cell->myTextField()->text());
    }
    const QString memo = ui_->txtMemo->toPlainText();
    if (memo != note_->memo()) note_->setMemo(memo);
}

// ---- pages ----

void CardEditViewController::changeSegment(int index)
{
    if (segmentedControl_) segmentedControl_->select(index);
    stayup_ = index == 1;
    ui_->pages->setCurrentIndex(stayup_ ? 1 : 0);
    ui_->scrollView->verticalScrollBar()->setValue(0);
    if (stayup_) ui_->txtMemo->setFocus();
}

// ---- photos, calendar, checklist ----

void CardEditViewController::tapAddPicture()
{
    presentModal(QStringLiteral("CameraViewController"), {{QStringLiteral("modal"), true}},
                 [this](const QVariant& result) { ModalViewDidFinish(result); });
}

void CardEditViewController::ModalViewDidFinish(const QVariant& result)
{
    const QImage photo = result.value<QImage>();
    if (photo.isNull()) return;
    if (!note_->addImage(photo)) {
        alerts().showAlert(tx("エラー", "Error"), tx("写真を保存できませんでした。", "The photo could not be saved."),
                           QStringLiteral("OK"));
        return;
    }
    reloadHScrollView();
}

void CardEditViewController::tapThumbnail(int index)
{
    pushScreen(QStringLiteral("EnlargePhotoViewController"), {{QStringLiteral("note"), QVariant::fromValue(note_)},
                                                              {QStringLiteral("toolbarVisible"), true},
                                                              {QStringLiteral("photoIndex"), index}});
}

void CardEditViewController::tapCalendar()
{
    CalendarGathering::pickMemo(this, note_);
}

void CardEditViewController::openChecklist()
{
    pushScreen(QStringLiteral("AddFieldViewController"));
}

void CardEditViewController::tapAddField()
{
    alerts().showAlert(QStringLiteral("Alert"), QStringLiteral("Add fields"), QStringLiteral("OK"));
}

// ---- leaving ----

void CardEditViewController::cancelPhoto()
{
    if (saving_) return;
    note_->discardEdit(*original_);
    finished_ = true;
    if (navigationController()) navigationController()->pop();
}

void CardEditViewController::doneSelect()
{
    if (saving_ || !isVisible()) return;
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    updateNote();
    saving_ = true;
    EvNotePtr draft = note_;
    EvNotePtr original = original_;
    Common& state = common();
    runService(
        [draft, original, &state] {
            if (!draft->sendToEvernote()) return false;
            // the card may be in the list, which the sync merges into on its own thread
            state.withCardsLocked([&] { original->commitEdit(*draft); });
            return true;
        },
        [this](ServiceOutcome<bool> outcome) {
            saving_ = false;
            if (!outcome.ok()) common().showAnyException(outcome.error);
            if (!outcome.ok() || !outcome.value.value_or(false))
                return;  // the failure was told: the editor stays with every edit
            finished_ = true;
            alerts().showAlert(QStringLiteral("Evernote"), tx("登録完了", "Uploaded"), QStringLiteral("OK"));
            goHome();
        },
        {cancelButton_, doneButton_, segmentedControl_, ui_->pages, ui_->hScrollView, ui_->addPictureButton});
}
