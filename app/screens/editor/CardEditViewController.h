#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

#include "CardEditRows.h"
#include "Notifications.h"
#include "ViewController.h"

class PhotoStrip;
class SegmentedControl;
class QFrame;
class QPushButton;
class vlCellViewController;
namespace Ui {
class CardEditViewController;
}

// The card editor: the card's photos in a strip, its fields in four groups of rows (some shown
// only while their optional-field switch is on), its tags, and a memo page. The editor works on
// a copy of the card: Save uploads the copy and, once the service took it, the card takes the
// copy over; Cancel leaves the card as it was and removes the photos added meanwhile.
class CardEditViewController : public ViewController {
    Q_OBJECT
public:
    // The placeholder of an empty memo.
    static constexpr const char* kMemoPlaceholder = "ここにメモが書けます。";

    // args: "note" (EvNotePtr), the card to edit.
    CardEditViewController(ScreenContext& context, const QVariantMap& args);
    ~CardEditViewController() override;

    // The copy being edited, and the card it was made from.
    const EvNotePtr& note() const { return note_; }
    const EvNotePtr& original() const { return original_; }

    void viewWillAppear() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // Actions.
    void cancelPhoto();
    void doneSelect();
    void changeSegment(int index);
    void tapAddPicture();
    void tapThumbnail(int index);
    void tapCalendar();
    void tapAddField();
    // The camera's answer: a photo (QImage) or nothing.
    void ModalViewDidFinish(const QVariant& result);

    // Rows as shown.
    int rowOfNameTable() const;
    int rowOfCompanyTable() const;
    int rowOfAddressTable() const;
    int sectionOfFieldTable() const;
    int rowOfTagTable() const;
    QString labelNameTable(int row, int kind) const;
    QString labelCompanyTable(int row, int kind) const;
    QString labelAddressTable(int row, int kind) const;
    QString labelFieldTable(int section, int kind) const;
    const QStringList& fieldNames() const { return fieldNames_; }
    // Every field cell, table by table.
    QList<vlCellViewController*> cells() const;
    bool stayup() const { return stayup_; }

private:
    void buildBar();
    void reloadTables();
    void reloadHScrollView();
    void fillTable(CardEditRows::Table table, QFrame* frame);
    // Takes every changed field and the memo into the copy.
    void updateNote();
    void textFieldShouldBeginEditing(vlCellViewController* cell);
    void textFieldShouldReturn(vlCellViewController* cell);
    void openChecklist();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void memoChanged();
    void downloadMissingPhotos();

    std::unique_ptr<Ui::CardEditViewController> ui_;
    EvNotePtr original_;
    EvNotePtr note_;
    PhotoStrip* strip_ = nullptr;
    SegmentedControl* segmentedControl_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QSet<QString> switches_;
    QStringList fieldNames_;
    QList<vlCellViewController*> cells_;
    vlCellViewController* tf_ = nullptr;
    QString lastMemo_;
    bool firstAppear_ = true;
    bool stayup_ = false;
    bool saving_ = false;
    bool finished_ = false;  // committed or discarded
};
