#pragma once

#include <QStringList>
#include <QVariantMap>

#include <memory>

#include "ViewController.h"

class QListWidget;
namespace Ui {
class TagListViewController;
}

// The tags of the stored cards with the number of cards of each; a tag opens its card list,
// Edit the tag editor. The names are read when the screen is made, the counts each time it
// appears.
class TagListViewController : public ViewController {
    Q_OBJECT
public:
    TagListViewController(ScreenContext& context, const QVariantMap& args = {});
    ~TagListViewController() override;

    // "name(count)", or the name alone for no card.
    static QString rowText(const QString& name, int count);
    // The tags that give cards their states ("Scanned", "Bulk Scanned", "Favorites"): never
    // renamed nor deleted from these screens.
    static bool isSystemTag(const QString& name);
    // Fills a table with one row per name and its count of stored cards.
    static void fillRows(QListWidget* table, const QStringList& names, const class Common& common);

    QStringList tagList() const { return tagList_; }
    void showTagName(int row);
    void edit();
    void viewWillAppear() override;
    // Return or Enter pressed: the keyboard's way to choose a row.
    static bool isReturnKey(QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TagListViewController> ui_;
    QStringList tagList_;
};
