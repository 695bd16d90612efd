#pragma once

#include <memory>

#include "MailComposer.h"
#include "Notifications.h"
#include "ViewController.h"

class DetailCell;
class PhotoStrip;
class QAction;
class SegmentedControl;
class QToolButton;
namespace Ui {
class CardDetailViewController;
}

// One card, read-only: its photos, names, company, the address, telephone, fax and e-mail rows
// with their actions, and a memo page; from here the card is exported as a vCard, mailed with
// its photos, marked as a favourite, deleted or opened in the editor.
class CardDetailViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kMaxAttachments = 5;
    static const QColor kFavoriteTint;
    static const QColor kPlainTint;

    // args: "note" (EvNotePtr), the card shown.
    CardDetailViewController(ScreenContext& context, const QVariantMap& args);
    ~CardDetailViewController() override;

    const EvNotePtr& note() const { return note_; }
    int selectedIndex() const { return selectedIndex_; }
    QColor favoriteTint() const { return favoriteTint_; }

    void viewWillAppear() override;
    void viewDidAppear() override;

    // Actions.
    void doneSelect();
    void changeSegment(int index);
    void tapThumbnail(int index);
    void tapAddress();
    void tapTel();
    void tapFax();
    void tapMail();
    void addressBook();
    void mail();
    void toggleFavoriteTag();
    void deleteNote();

    // The mail of a card: its title as subject, the body template filled with its fields, and
    // its first five photos that are here.
    static MailComposer::Mail mailFor(const EvNote& card, bool jp);

private:
    void refresh();
    void dial(const QString& value);
    void updateFavoriteTint();
    void composeMail();

    std::unique_ptr<Ui::CardDetailViewController> ui_;
    EvNotePtr note_;
    PhotoStrip* strip_ = nullptr;
    SegmentedControl* segments_ = nullptr;
    DetailCell* rows_[4] = {};
    QAction* favoriteAction_ = nullptr;
    QColor favoriteTint_;
    int selectedIndex_ = 0;
    bool firstAppear_ = true;
    bool stayup_ = false;
};
