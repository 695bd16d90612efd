#pragma once

#include <QList>
#include <QVariantMap>

#include <memory>

#include "DaoSearchHistory.h"
#include "MenuIcons.h"
#include "ViewController.h"

class MenuTile;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QVBadgeView;

namespace Ui {
class MenuViewController;
}

// The home screen: the features as large icons, the badge with the number of cards waiting
// for recognition, the search field with its history, and the gear to the settings. While it
// shows, the state object's home flag is on (the sync tick needs it).
class MenuViewController : public ViewController {
    Q_OBJECT
public:
    // Rows of the history list.
    static constexpr int kHistoryRows = 20;

    MenuViewController(ScreenContext& context, const QVariantMap& args = {});
    ~MenuViewController() override;

    void viewWillAppear() override;
    void viewWillDisappear() override;
    QWidget* searchField() const override;

    // Features.
    void tapAddbizcard();
    void tapFavorite();
    void tapAllBizcard();
    void tapTagList();
    void tapCalender();
    void tapSearch();
    void tapSeqOcr();
    void tapOCR();
    // Gathers the account figures off the GUI thread, then opens the settings.
    void configSetting();
    // The badge and the bulk icon from the number of cards waiting for recognition.
    void updateIcon();

    // Search.
    void searchBarTextDidBeginEditing();
    void searchBarTextDidChange(const QString& text);
    void searchBarSearchButtonClicked();
    void cancel();
    bool isSearching() const { return searching_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MenuTile* addTile(const QString& name, MenuIcons::Feature feature, const QString& text,
                      void (MenuViewController::*action)());
    void reflowGrid();
    void openWhenOnline(const QString& className, const QVariantMap& args = {});
    void setSearching(bool searching);
    void reloadHistory(const QList<SearchHistory>& words);
    void placeHistory();
    void pickHistoryRow(QListWidgetItem* item);
    void scheduleUpdateIcon();

    std::unique_ptr<Ui::MenuViewController> ui_;
    QList<MenuTile*> tiles_;
    MenuTile* seqOcrTile_ = nullptr;
    int columns_ = 0;
    QVBadgeView* redBadge_ = nullptr;
    QPushButton* customBarButton_ = nullptr;
    QLineEdit* srchBar_ = nullptr;
    QListWidget* histTable_ = nullptr;

    DaoSearchHistory daoSrcHistory_;
    QList<SearchHistory> wordsList_;
    bool searching_ = false;
    bool searchAlertShown_ = false;
    bool updatePending_ = false;
    QMetaObject::Connection notesObserver_;
};
