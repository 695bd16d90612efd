#pragma once

#include <memory>

#include <QStringList>

#include "ViewController.h"

namespace Ui {
class CalendarsViewController;
}

// The calendars the calendar screen reads: iCalendar files, and folders of them, that the
// user names. Kept in the settings at every change.
class CalendarsViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr const char* kCalendarPaths = "CALENDAR_PATHS";

    CalendarsViewController(ScreenContext& context, const QVariantMap& args = {});
    ~CalendarsViewController() override;

    QStringList paths() const;
    // Adds files or folders not yet listed.
    void addPaths(const QStringList& paths);
    void removeSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFiles();
    void chooseFolder();
    void store();

    std::unique_ptr<Ui::CalendarsViewController> ui_;
};
