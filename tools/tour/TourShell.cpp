#include "Tour.h"

#include "AlertPresenter.h"

void tourShell(Tour& tour)
{
    // The home frame, with the sync toast over it and with an alert.
    if (!tour.showRoot(QStringLiteral("MenuViewController"))) return;
    tour.shot(QStringLiteral("home-frame"));
    tour.delegate().toast().setText(tour.japanese() ? QStringLiteral("Evernoteと同期中...")
                                                    : QStringLiteral("Synchronizing with Evernote"));
    tour.settle(400);
    tour.shot(QStringLiteral("sync-toast"));
    tour.delegate().toast().hide();
    tour.settle(400);
    tour.context().platform().alerts->showAlert(tour.japanese() ? QStringLiteral("接続エラー")
                                                                : QStringLiteral("Network error"),
                                                tour.japanese() ? QStringLiteral("ネットワークに接続されていません")
                                                                : QStringLiteral("Network is not available"),
                                                QStringLiteral("OK"));
    tour.shot(QStringLiteral("alert"));
    tour.closeDialogs();
}
