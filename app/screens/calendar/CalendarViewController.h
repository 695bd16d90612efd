#pragma once

#include <memory>

#include <QStringList>

#include "CalendarEvent.h"
#include "Notifications.h"
#include "ViewController.h"

namespace Ui {
class CalendarViewController;
}
class QTreeWidget;
class QTreeWidgetItem;

// The gathered events under their year/month headers. Choosing one lists the cards made
// within 14 days either side of it, or in memo pick-up mode writes its title into the card's
// memo and goes back.
//
// Arguments: "eventArray" (QList<CalendarEvent>, in order), "strYearMonth" (QStringList),
// "fromMemo" (bool), "note" (EvNotePtr, memo pick-up mode).
class CalendarViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr qint64 kRangeSeconds = 1209600;  // 14 days

    CalendarViewController(ScreenContext& context, const QVariantMap& args = {});
    ~CalendarViewController() override;

    void setEventArray(const QList<CalendarEvent>& events);
    void setStrYearMonth(const QStringList& headers);
    void setFromMemo(bool fromMemo) { fromMemo_ = fromMemo; }
    void setNote(const EvNotePtr& note) { note_ = note; }

    const QList<CalendarEvent>& eventArray() const { return eventArray_; }
    const QStringList& strYearMonth() const { return strYearMonth_; }
    QTreeWidget* calTable() const;
    // The title of the event at that position of eventArray.
    QString getTitle(int index) const;
    // Chooses the event at that position of eventArray, as a click on its row does.
    void choose(int index);
    // The card list of the event at that position (14 days either side, bounds excluded).
    void showList(int index);
    int selectedCell() const { return selectedCell_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void chooseItem(QTreeWidgetItem* item);

    std::unique_ptr<Ui::CalendarViewController> ui_;
    QList<CalendarEvent> eventArray_;
    QStringList strYearMonth_;
    bool fromMemo_ = false;
    EvNotePtr note_;
    int selectedCell_ = -1;
};
