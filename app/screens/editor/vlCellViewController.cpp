#include "vlCellViewController.h"

#include "ui_vlCellViewController.h"

#include "EvNote.h"

#include <QEvent>

vlCellViewController::vlCellViewController(QWidget* parent) : QWidget(parent), ui_(new Ui::vlCellViewController)
{
    ui_->setupUi(this);
    ui_->myLabel->setBuddy(ui_->myTextField);
    ui_->myTextField->installEventFilter(this);
    connect(ui_->myTextField, &QLineEdit::returnPressed, this, &vlCellViewController::returnPressed);
}

vlCellViewController::~vlCellViewController() = default;

QLabel* vlCellViewController::myLabel() const
{
    return ui_->myLabel;
}

QLineEdit* vlCellViewController::myTextField() const
{
    return ui_->myTextField;
}

void vlCellViewController::setNote(std::shared_ptr<EvNote> note)
{
    note_ = std::move(note);
}

void vlCellViewController::setNoteProperty(const QString& key)
{
    if (key == noteProperty_ && !key.isNull()) return;
    noteProperty_ = key;
    ui_->myTextField->setText(note_ ? note_->valueForField(key) : QString());
    ui_->myTextField->setCursorPosition(0);
}

bool vlCellViewController::textDiffersFromCard() const
{
    const QString value = note_ ? note_->valueForField(noteProperty_) : QString();
    return value.isNull() || value != ui_->myTextField->text();
}

bool vlCellViewController::textChangedFromCard() const
{
    const QString value = note_ ? note_->valueForField(noteProperty_) : QString();
    return value != ui_->myTextField->text();  // a null value equals the empty text
}

void vlCellViewController::returnPressed()
{
    if (textDiffersFromCard()) isDirty_ = true;
    emit textFieldShouldReturn(this);
}

bool vlCellViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->myTextField && event->type() == QEvent::FocusIn) emit textFieldShouldBeginEditing(this);
    return QWidget::eventFilter(watched, event);
}
