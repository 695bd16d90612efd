#pragma once

#include <QWidget>

#include <memory>

class EvNote;
class QLabel;
class QLineEdit;
namespace Ui {
class vlCellViewController;
}

// One field row of the card editor: a label and a text field bound to one card field by its
// key. It remembers whether the user ended editing with a text that differs from the card's
// value, and never writes the card itself.
class vlCellViewController : public QWidget {
    Q_OBJECT
public:
    explicit vlCellViewController(QWidget* parent = nullptr);
    ~vlCellViewController() override;

    QLabel* myLabel() const;
    QLineEdit* myTextField() const;

    void setNote(std::shared_ptr<EvNote> note);
    const std::shared_ptr<EvNote>& note() const { return note_; }
    // The same key again does nothing; another key shows the card's value for it.
    void setNoteProperty(const QString& key);
    const QString& noteProperty() const { return noteProperty_; }
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool dirty) { isDirty_ = dirty; }

    // The field's text against the card's value, a missing value counting as different.
    bool textDiffersFromCard() const;
    // The field's text against the card's value, a missing value counting as empty: what a
    // save takes over whether or not Return was pressed.
    bool textChangedFromCard() const;

signals:
    // The text field begins editing.
    void textFieldShouldBeginEditing(vlCellViewController* cell);
    // Return was pressed in the text field (after the dirty mark).
    void textFieldShouldReturn(vlCellViewController* cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void returnPressed();

    std::unique_ptr<Ui::vlCellViewController> ui_;
    std::shared_ptr<EvNote> note_;
    QString noteProperty_;
    bool isDirty_ = false;
};
