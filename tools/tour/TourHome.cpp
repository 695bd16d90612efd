#include "Tour.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "ConfigViewController.h"
#include "DaoSearchHistory.h"
#include "MenuViewController.h"

void tourHome(Tour& tour)
{
    // Home with nothing to recognise, then with three cards waiting (the badge).
    auto* home = dynamic_cast<MenuViewController*>(tour.showRoot(QStringLiteral("MenuViewController")));
    if (!home) return;
    tour.shot(QStringLiteral("home"));
    QList<EvNotePtr> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.append(std::make_shared<EvNote>());
    tour.common().setLocalNotes(waiting);
    home->updateIcon();
    tour.shot(QStringLiteral("home-badge"));

    // The search with its history open, narrowed by a typed prefix.
    const QStringList words =
        tour.japanese() ? QStringList{QStringLiteral("田中"), QStringLiteral("鈴木"), QStringLiteral("Tanaka"),
                                      QStringLiteral("営業部"), QStringLiteral("Tokyo")}
                        : QStringList{QStringLiteral("Tanaka"), QStringLiteral("Kestrel Finch"),
                                      QStringLiteral("Sales"), QStringLiteral("Tokyo"), QStringLiteral("Director")};
    DaoSearchHistory history;
    for (int i = 0; i < words.size(); ++i)
        history.add(SearchHistory{0, words[i], tour.clock().now().addSecs(i)});
    home->searchField()->setFocus(Qt::OtherFocusReason);
    home->searchBarTextDidBeginEditing();
    tour.shot(QStringLiteral("home-history"));
    auto* field = qobject_cast<QLineEdit*>(home->searchField());
    field->setText(QStringLiteral("T"));
    home->searchBarTextDidChange(field->text());
    tour.shot(QStringLiteral("home-history-typed"));
    home->cancel();

    // Settings with the month's figures, its lower half, the language sheet, and offline.
    QVariantMap figures{
        {QString::fromLatin1(ConfigViewController::kUserId), QString::fromLatin1(Tour::kUser)},
        {QString::fromLatin1(ConfigViewController::kLastSyncTime), QStringLiteral("2026/12/14 18:55:02")},
        {QString::fromLatin1(ConfigViewController::kUsageKnown), true},
        {QString::fromLatin1(ConfigViewController::kPremium), false},
        {QString::fromLatin1(ConfigViewController::kCurrentLimit), qint64(62914560)},
        {QString::fromLatin1(ConfigViewController::kUploaded), qint64(18874368)},
        {QString::fromLatin1(ConfigViewController::kLimitEnds), tour.clock().now().addDays(12).toMSecsSinceEpoch()}};
    auto* settings = dynamic_cast<ConfigViewController*>(tour.push(QStringLiteral("ConfigViewController"), figures));
    if (!settings) return;
    tour.shot(QStringLiteral("settings"));
    if (auto* scroll = settings->findChild<QScrollArea*>(QStringLiteral("scrollView"))) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        tour.shot(QStringLiteral("settings-end"));
    }
    settings->selectOcrLang();
    tour.shot(QStringLiteral("settings-ocr-sheet"));
    tour.closeDialogs();
    tour.navigation().pop();
    tour.push(QStringLiteral("ConfigViewController"),
              {{QString::fromLatin1(ConfigViewController::kUserId), QString::fromLatin1(Tour::kUser)}});
    tour.shot(QStringLiteral("settings-offline"));
}
