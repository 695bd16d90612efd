#include "MenuViewController.h"

#include "CalendarGathering.h"

#include <QFocusEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "AlertPresenter.h"
#include "AppDelegate.h"
#include "Common.h"
#include "ConfigViewController.h"
#include "Evernote.h"
#include "MenuTile.h"
#include "QVBadgeView.h"
#include "ui_MenuViewController.h"

namespace {

const QColor kBarTint(151, 199, 98);

bool beginsEditing(Qt::FocusReason reason)
{
    // Coming back to the window (after an alert) or from a popup is not a new search.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

MenuViewController::MenuViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::MenuViewController>())
{
    ui_->setupUi(this);
    setBackHidden(true);
    setTitle(tx("ホーム", "Home"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "MenuViewController, QWidget#page { background: rgb(223, 221, 204); }"
        "MenuTile QToolButton { border: 2px solid transparent; border-radius: 14px; padding: 6px; }"
        "MenuTile QToolButton:hover { background: rgba(255, 255, 255, 110); }"
        "MenuTile QToolButton:pressed { background: rgba(0, 0, 0, 30); }"
        "MenuTile QToolButton:focus { border: 2px solid rgb(112, 156, 66); background: rgba(255, 255, 255, 80); }"
        "MenuTile QLabel { color: rgb(63, 63, 63); font-size: 14px; }"
        "QListWidget#histTable { background: white; border: 1px solid rgb(160, 160, 150); font-size: 14px; }"
        "QListWidget#histTable::item { padding: 4px 8px; }"
        "QListWidget#histTable::item:selected { background: rgb(151, 199, 98); color: white; }"));
    ui_->pageLayout->setStretch(0, 2);
    ui_->pageLayout->setStretch(2, 3);

    addTile(QStringLiteral("addBizcard"), MenuIcons::Feature::AddCard, tx("名刺を追加", "Add card"),
            &MenuViewController::tapAddbizcard);
    addTile(QStringLiteral("favorite"), MenuIcons::Feature::Favorite, tx("お気に入り", "Favorites"),
            &MenuViewController::tapFavorite);
    addTile(QStringLiteral("allBizcard"), MenuIcons::Feature::AllCards, tx("すべての名刺", "All cards"),
            &MenuViewController::tapAllBizcard);
    addTile(QStringLiteral("tagList"), MenuIcons::Feature::TagList, tx("タグ一覧", "Tags"),
            &MenuViewController::tapTagList);
    addTile(QStringLiteral("calendar"), MenuIcons::Feature::Calendar, tx("カレンダー", "Calendar"),
            &MenuViewController::tapCalender);
    addTile(QStringLiteral("search"), MenuIcons::Feature::Search, tx("検索", "Search"), &MenuViewController::tapSearch);
    seqOcrTile_ = addTile(QStringLiteral("seqOcr"), MenuIcons::Feature::SeqOcr, tx("一括OCR", "Bulk OCR"),
                          &MenuViewController::tapSeqOcr);

    redBadge_ = new QVBadgeView;
    redBadge_->setObjectName(QStringLiteral("redBadge"));
    redBadge_->setToolTip(tx("OCR待ちの名刺", "Cards waiting for OCR"));
    redBadge_->hide();
    connect(redBadge_, &QVBadgeView::clicked, this, &MenuViewController::tapOCR);
    seqOcrTile_->setCornerWidget(redBadge_);

    // The history list floats under the search field.
    histTable_ = new QListWidget(this);
    histTable_->setObjectName(QStringLiteral("histTable"));
    histTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    histTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    histTable_->setFocusPolicy(Qt::StrongFocus);
    histTable_->hide();
    histTable_->installEventFilter(this);
    connect(histTable_, &QListWidget::itemClicked, this, &MenuViewController::pickHistoryRow);
    connect(histTable_, &QListWidget::itemActivated, this, &MenuViewController::pickHistoryRow);

    customBarButton_ = setRightBarButton(QString(), QStringLiteral("customBarButton"), [this] {
        if (searching_)
            cancel();
        else
            configSetting();
    });
    customBarButton_->setIconSize(QSize(20, 20));
    setSearching(false);

    // The search field in the bar.
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("searchContainer"));
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    srchBar_ = new QLineEdit;
    srchBar_->setObjectName(QStringLiteral("srchBar"));
    srchBar_->setPlaceholderText(tx("検索", "Search"));
    srchBar_->setClearButtonEnabled(true);
    srchBar_->setMinimumWidth(180);
    srchBar_->setMaximumWidth(360);
    srchBar_->setToolTip(tx("名刺を検索 (Ctrl+F)", "Search the cards (Ctrl+F)"));
    srchBar_->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid rgb(112, 156, 66); border-radius: 13px;"
                       " padding: 3px 10px; font-size: 14px; min-height: 18px; }"));
    srchBar_->installEventFilter(this);
    connect(srchBar_, &QLineEdit::textEdited, this, &MenuViewController::searchBarTextDidChange);
    connect(srchBar_, &QLineEdit::returnPressed, this, &MenuViewController::searchBarSearchButtonClicked);
    row->addWidget(srchBar_, 4);
    row->addStretch(1);
    setTitleWidget(container);

    wordsList_ = daoSrcHistory_.srcWords();
    reflowGrid();
}

MenuViewController::~MenuViewController()
{
    if (isVisible()) common().setMenuOn(false);
}

MenuTile* MenuViewController::addTile(const QString& name, MenuIcons::Feature feature, const QString& text,
                                      void (MenuViewController::*action)())
{
    auto* tile = new MenuTile(name, MenuIcons::feature(feature), text, ui_->grid);
    connect(tile, &MenuTile::activated, this, action);
    tiles_.append(tile);
    return tile;
}

void MenuViewController::reflowGrid()
{
    // As many columns as fit, at most four, so seven features make two even rows.
    const int spacing = ui_->gridLayout->horizontalSpacing();
    const QMargins margins = ui_->pageLayout->contentsMargins();
    const int room = std::max(0, ui_->body->viewport()->width() - margins.left() - margins.right());
    const int fit = std::max(1, (room + spacing) / (MenuTile::kWidth + spacing));
    const int columns = std::clamp(fit, 1, 4);
    if (columns == columns_) return;
    columns_ = columns;
    for (MenuTile* tile : tiles_)
        ui_->gridLayout->removeWidget(tile);
    for (int i = 0; i < tiles_.size(); ++i)
        ui_->gridLayout->addWidget(tiles_[i], i / columns, i % columns, Qt::AlignTop | Qt::AlignHCenter);
    // The tab order follows the reading order.
    for (int i = 1; i < tiles_.size(); ++i)
        setTabOrder(tiles_[i - 1]->icon(), tiles_[i]->icon());
}

void MenuViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    reflowGrid();
    placeHistory();
}

QWidget* MenuViewController::searchField() const
{
    return srchBar_;
}

void MenuViewController::viewWillAppear()
{
    setNavigationBarHidden(false);
    updateIcon();
    if (!notesObserver_) {
        // Posted by the sync's thread too: the badge changes on the GUI thread only.
        notesObserver_ = connect(
            &Notifications::instance(), &Notifications::notesDidUpdate, this,
            [this](const EvNotePtr&) { scheduleUpdateIcon(); }, Qt::QueuedConnection);
    }
    common().setMenuOn(true);
}

void MenuViewController::viewWillDisappear()
{
    disconnect(notesObserver_);
    notesObserver_ = {};
    common().setMenuOn(false);
}

void MenuViewController::scheduleUpdateIcon()
{
    // One count for a burst of notifications (a sync sends one per card).
    if (updatePending_) return;
    updatePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            updatePending_ = false;
            updateIcon();
        },
        Qt::QueuedConnection);
}

void MenuViewController::updateIcon()
{
    const int n = common().countNeedOCR();
    if (n < 1) {
        seqOcrTile_->hide();
        redBadge_->hide();
        return;
    }
    seqOcrTile_->show();
    redBadge_->setText(QString::number(n));
    redBadge_->show();
    seqOcrTile_->placeCorner();
}

// ---- features ----

void MenuViewController::openWhenOnline(const QString& className, const QVariantMap& args)
{
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(className, args);
}

void MenuViewController::tapAddbizcard()
{
    pushScreen(QStringLiteral("CameraViewController"));
}

void MenuViewController::tapFavorite()
{
    openWhenOnline(QStringLiteral("AllCardViewController"), {{QStringLiteral("type"), 1}});
}

void MenuViewController::tapAllBizcard()
{
    openWhenOnline(QStringLiteral("AllCardViewController"), {{QStringLiteral("type"), 0}});
}

void MenuViewController::tapTagList()
{
    openWhenOnline(QStringLiteral("TagListViewController"));
}

void MenuViewController::tapCalender()
{
    CalendarGathering::tapCalender(this);
}

void MenuViewController::tapSearch()
{
    srchBar_->setFocus(Qt::OtherFocusReason);
}

void MenuViewController::tapSeqOcr()
{
    openWhenOnline(QStringLiteral("SeqOcrViewController"));
}

void MenuViewController::tapOCR()
{
    openWhenOnline(QStringLiteral("SeqOcrViewController"));
}

void MenuViewController::configSetting()
{
    if (isBusy()) return;
    QVariantMap args;
    const QVariant last = common().settings()->value(QString::fromLatin1(Common::kLastSync));
    const QDateTime lastSync = last.toDateTime();
    args.insert(QString::fromLatin1(ConfigViewController::kLastSyncTime),
                lastSync.isValid() ? lastSync.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                   : QString());
    AppDelegate* delegate = context().delegate();
    args.insert(QString::fromLatin1(ConfigViewController::kUserId), delegate ? delegate->user() : common().userName());
    if (!common().isNetworkAvailable()) {
        pushScreen(QStringLiteral("ConfigViewController"), args);
        return;
    }
    struct Usage {
        bool premium = false;
        qint64 limit = 0;
        qint64 uploaded = 0;
        qint64 limitEnds = 0;
    };
    Evernote* session = &common().session();
    runService(
        [session] {
            session->getUsage();
            return Usage{session->bPremium(), session->currentLimit(), session->uploaded(), session->limitEnds()};
        },
        [this, args](ServiceOutcome<Usage> outcome) mutable {
            if (outcome.ok()) {
                const Usage& u = *outcome.value;
                args.insert(QString::fromLatin1(ConfigViewController::kUsageKnown), true);
                args.insert(QString::fromLatin1(ConfigViewController::kPremium), u.premium);
                args.insert(QString::fromLatin1(ConfigViewController::kCurrentLimit), u.limit);
                args.insert(QString::fromLatin1(ConfigViewController::kUploaded), u.uploaded);
                args.insert(QString::fromLatin1(ConfigViewController::kLimitEnds), u.limitEnds);
            } else {
                common().showAnyException(outcome.error);
            }
            pushScreen(QStringLiteral("ConfigViewController"), args);
        },
        {customBarButton_, ui_->grid, srchBar_});
}

// ---- search ----

void MenuViewController::setSearching(bool searching)
{
    searching_ = searching;
    if (searching) {
        customBarButton_->setIcon(QIcon());
        customBarButton_->setText(tx("キャンセル", "Cancel"));
        customBarButton_->setToolTip(QString());
        customBarButton_->setAccessibleName(customBarButton_->text());
    } else {
        customBarButton_->setText(QString());
        customBarButton_->setIcon(MenuIcons::gear(Qt::white));
        customBarButton_->setToolTip(tx("設定", "Settings"));
        customBarButton_->setAccessibleName(customBarButton_->toolTip());
    }
}

bool MenuViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == srchBar_) {
        if (event->type() == QEvent::FocusIn && beginsEditing(static_cast<QFocusEvent*>(event)->reason())) {
            searchBarTextDidBeginEditing();
        } else if (event->type() == QEvent::MouseButtonPress && !searching_) {
            // A field that kept the focus after an alert starts a search when clicked again.
            searchBarTextDidBeginEditing();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && searching_) {
                cancel();
                return true;
            }
            if (key == Qt::Key_Down && histTable_->isVisible() && histTable_->count() > 0) {
                histTable_->setFocus(Qt::TabFocusReason);
                histTable_->setCurrentRow(0);
                return true;
            }
        }
    } else if (watched == histTable_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (key == Qt::Key_Up && histTable_->currentRow() <= 0) {
            srchBar_->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void MenuViewController::searchBarTextDidBeginEditing()
{
    if (searching_ || searchAlertShown_) return;
    if (!common().isNetworkAvailable()) {
        searchAlertShown_ = true;
        QPointer<MenuViewController> self(this);
        alerts().ask(tx("検索エラー", "Search error"),
                     tx("ネットワークに接続されていません", "Network is not available"), {QStringLiteral("OK")},
                     [self](int) {
                         if (!self) return;
                         self->searchAlertShown_ = false;
                         self->cancel();
                     });
        return;
    }
    setSearching(true);
    reloadHistory(daoSrcHistory_.srcWords());
    placeHistory();
    histTable_->show();
    histTable_->raise();
}

void MenuViewController::searchBarTextDidChange(const QString& text)
{
    if (!searching_) searchBarTextDidBeginEditing();
    if (!searching_) return;
    if (text.isEmpty())
        reloadHistory(daoSrcHistory_.srcWords());
    else
        reloadHistory(daoSrcHistory_.matchedList(text).value_or(QList<SearchHistory>()));
}

void MenuViewController::reloadHistory(const QList<SearchHistory>& words)
{
    wordsList_ = words;
    histTable_->clear();
    for (int r = 0; r < kHistoryRows && r < wordsList_.size(); ++r)
        histTable_->addItem(wordsList_[r].word);
    placeHistory();
}

void MenuViewController::placeHistory()
{
    if (!histTable_ || !srchBar_) return;
    const int rowHeight = std::max(histTable_->sizeHintForRow(0), histTable_->fontMetrics().height() + 8);
    const int rows = std::max(1, histTable_->count());
    int x = 8;
    if (srchBar_->window() == window() && srchBar_->isVisible())
        x = mapFromGlobal(srchBar_->mapToGlobal(QPoint(0, 0))).x();
    const int width = std::min(std::max(srchBar_->width(), 260), std::max(120, this->width() - 16));
    x = std::clamp(x, 8, std::max(8, this->width() - width - 8));
    const int height = std::min(rows * rowHeight + 2 * histTable_->frameWidth(), std::max(60, this->height() - 16));
    histTable_->setGeometry(x, 0, width, height);
}

void MenuViewController::pickHistoryRow(QListWidgetItem* item)
{
    if (item && !item->text().isEmpty()) {
        srchBar_->setText(item->text());
        srchBar_->setFocus(Qt::TabFocusReason);
    }
    histTable_->clearSelection();
}

void MenuViewController::searchBarSearchButtonClicked()
{
    if (!searching_) searchBarTextDidBeginEditing();
    const QString text = srchBar_->text();
    if (!searching_ || text.isEmpty()) return;
    // Exactly as typed: no trimming, case kept.
    bool stored = false;
    for (const SearchHistory& h : daoSrcHistory_.srcWords()) {
        if (h.word == text) {
            stored = true;
            break;
        }
    }
    if (!stored) daoSrcHistory_.add(SearchHistory{0, text, common().now()});

    if (!common().notesWithWord(text).isEmpty()) {
        histTable_->hide();
        pushScreen(QStringLiteral("AllCardViewController"),
                   {{QStringLiteral("type"), 3}, {QStringLiteral("word"), text}});
        srchBar_->clear();
        cancel();
        return;
    }
    alerts().showAlert(tx("エラーメッセージ", "Error message"),
                       tx("対象となる名刺情報が存在しません", "Corresponding cards do not exist"),
                       QStringLiteral("OK"));
    srchBar_->clear();
    reloadHistory(daoSrcHistory_.srcWords());
}

void MenuViewController::cancel()
{
    if (srchBar_->hasFocus() || histTable_->hasFocus()) tiles_.first()->icon()->setFocus(Qt::OtherFocusReason);
    srchBar_->clearFocus();
    histTable_->hide();
    setSearching(false);
}
