#include "AllCardViewController.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "AlertPresenter.h"
#include "CardCell.h"
#include "CardListModel.h"
#include "CardThumbnail.h"
#include "CardThumbnailCell.h"
#include "Common.h"
#include "MyToolbar.h"
#include "ui_AllCardViewController.h"

AllCardViewController::AllCardViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::AllCardViewController>())
{
    ui_->setupUi(this);
    type_ = args.value(QStringLiteral("type"), -1).toInt();
    word_ = args.value(QStringLiteral("word")).toString();
    tag_ = args.value(QStringLiteral("tag")).toString();
    from_ = args.value(QStringLiteral("from")).toDateTime();
    to_ = args.value(QStringLiteral("to")).toDateTime();

    model_ = new CardListModel(this);
    cellDelegate_ = new CardCell(this);
    tileDelegate_ = new CardThumbnailCell(this);
    ui_->cardTable->setModel(model_);
    ui_->cardTable->setItemDelegate(cellDelegate_);
    ui_->cardTable->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_->cardTable->installEventFilter(this);
    connect(ui_->cardTable, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (mode() == CardListModel::ListMode) {
            CardThumbnailDidTap(model_->cardAt(index.row()));
            ui_->cardTable->clearSelection();
        }
    });
    connect(tileDelegate_, &CardThumbnailCell::CardThumbnailDidTap, this,
            [this](EvNotePtr note) { CardThumbnailDidTap(note); });
    connect(ui_->cardTable, &QWidget::customContextMenuRequested, this, &AllCardViewController::showContextMenu);

    setTitle(navTitle());
    toolbar_ = new MyToolbar;
    layoutButton_ = new QToolButton;
    layoutButton_->setObjectName(QStringLiteral("layoutButton"));
    layoutButton_->setCursor(Qt::PointingHandCursor);
    connect(layoutButton_, &QToolButton::clicked, this, &AllCardViewController::layoutCard);
    sortButton_ = new QToolButton;
    sortButton_->setObjectName(QStringLiteral("sortButton"));
    sortButton_->setText(tx("並べ替え", "Sort"));
    sortButton_->setToolTip(tx("リスト並べ替え", "Sort List"));
    sortButton_->setCursor(Qt::PointingHandCursor);
    connect(sortButton_, &QToolButton::clicked, this, &AllCardViewController::Sort);
    toolbar_->addWidget(layoutButton_);
    toolbar_->addWidget(sortButton_);
    addRightBarWidget(toolbar_);
    reloadLooks();
    reloadData();
}

AllCardViewController::~AllCardViewController() = default;

QString AllCardViewController::navTitle() const
{
    switch (type_) {
    case 0:
        return tx("すべての名刺", "All business cards");
    case 1:
        return tx("お気に入り", "Favorites");
    case 2:
        return tx("名刺リスト", "Card List");
    case 3:
        return tx("検索", "Card List");
    case 4:
        return tag_;
    default:
        return QString();
    }
}

QList<EvNotePtr> AllCardViewController::notelist() const
{
    QList<EvNotePtr> cards;
    switch (type_) {
    case 0:
        cards = common().OCRedNotes();
        break;
    case 1:
        cards = common().favoritedNotes();
        break;
    case 2:
        cards = common().notesScheduleSearchList(from_, to_);
        break;
    case 3:
        cards = common().notesWithWord(word_);
        break;
    case 4:
        cards = common().notesWithTag(tag_);
        break;
    default:
        break;
    }
    return CardListModel::sorted(cards, common().settings()->value(QLatin1String(kSortKey), 0).toInt());
}

int AllCardViewController::mode() const
{
    return model_->mode();
}

void AllCardViewController::reloadData()
{
    // Keep the current card current across the rebuild.
    const EvNotePtr current = currentCard();
    model_->setCards(notelist());
    if (current) {
        const int row = model_->rowOf(current.get());
        if (row >= 0) ui_->cardTable->setCurrentIndex(model_->index(row));
    }
}

void AllCardViewController::scheduleReload()
{
    // A sync posts once per card: one rebuild for the whole burst.
    if (reloadPending_) return;
    reloadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        reloadPending_ = false;
        reloadData();
    });
}

void AllCardViewController::reloadLooks()
{
    const bool tiles = mode() == CardListModel::TileMode;
    layoutButton_->setText(tiles ? tx("リスト", "List") : tx("タイル", "Tiles"));
    layoutButton_->setToolTip(tiles ? tx("リスト表示", "Show as a list") : tx("タイル表示", "Show as tiles"));
    ui_->cardTable->setItemDelegate(tiles ? static_cast<QAbstractItemDelegate*>(tileDelegate_) : cellDelegate_);
    ui_->cardTable->setSelectionMode(tiles ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    const QColor background = tiles ? CardThumbnail::grey() : QColor::fromRgbF(0.875, 0.8671875, 0.80078125);
    ui_->cardTable->setStyleSheet(QStringLiteral("QListView#cardTable { background: %1; }").arg(background.name()));
}

void AllCardViewController::layoutCard()
{
    model_->setMode(mode() == CardListModel::ListMode ? CardListModel::TileMode : CardListModel::ListMode);
    reloadLooks();
    reloadData();
}

void AllCardViewController::Sort()
{
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(QStringLiteral("SortConfigViewController"),
               {{QStringLiteral("sortKey"), common().settings()->value(QLatin1String(kSortKey), 0).toInt()}});
}

void AllCardViewController::CardThumbnailDidTap(const EvNotePtr& note)
{
    if (!note) return;
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(QStringLiteral("CardDetailViewController"), {{QStringLiteral("note"), QVariant::fromValue(note)}});
}

void AllCardViewController::deleteCard(const EvNotePtr& note)
{
    if (!note || mode() != CardListModel::ListMode) return;
    QPointer<AllCardViewController> self(this);
    alerts().ask(tx("削除確認", "Confirmation"), tx("削除してもよろしいですか？", "OK to delete?"),
                 {tx("いいえ", "NO"), tx("はい", "YES")}, [self, note](int button) {
                     if (!self || button != 1) return;
                     Common* common = &self->common();
                     self->runService([common, note] { common->deleteNote(note); },
                                      [self](ServiceOutcome<bool> outcome) {
                                          if (!outcome.ok()) self->common().showAnyException(outcome.error);
                                          self->alerts().showAlert(
                                              self->tx("お知らせ", "Information"),
                                              self->tx("名刺情報の削除が完了しました。", "Card deletion completed"),
                                              QStringLiteral("OK"));
                                          self->reloadData();
                                      },
                                      {self->ui_->cardTable});
                 });
}

EvNotePtr AllCardViewController::currentCard() const
{
    const QModelIndex index = ui_->cardTable->currentIndex();
    if (!index.isValid()) return {};
    return model_->cardAt(index.row(), mode() == CardListModel::TileMode ? tileDelegate_->focusedTile() : 0);
}

void AllCardViewController::showContextMenu(const QPoint& pos)
{
    const QModelIndex index = ui_->cardTable->indexAt(pos);
    if (!index.isValid()) return;
    EvNotePtr note;
    if (mode() == CardListModel::ListMode) {
        note = model_->cardAt(index.row());
    } else {
        const QRect row = ui_->cardTable->visualRect(index);
        const int tile = CardThumbnailCell::tileAt(row, pos, model_->cardAt(index.row(), 1) != nullptr);
        note = tile < 0 ? EvNotePtr() : model_->cardAt(index.row(), tile);
    }
    if (!note) return;
    QMenu menu(this);
    QAction* open = menu.addAction(tx("開く", "Open"));
    QAction* remove = nullptr;
    if (mode() == CardListModel::ListMode) remove = menu.addAction(tx("削除", "Delete"));
    QAction* chosen = menu.exec(ui_->cardTable->viewport()->mapToGlobal(pos));
    if (chosen == open)
        CardThumbnailDidTap(note);
    else if (chosen && chosen == remove)
        deleteCard(note);
}

bool AllCardViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->cardTable && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CardThumbnailDidTap(currentCard());
            return true;
        }
        if (key->key() == Qt::Key_Delete && mode() == CardListModel::ListMode) {
            deleteCard(currentCard());
            return true;
        }
        if (mode() == CardListModel::TileMode && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const int tile = key->key() == Qt::Key_Left ? 0 : 1;
            const QModelIndex index = ui_->cardTable->currentIndex();
            if (index.isValid() && (tile == 0 || model_->cardAt(index.row(), 1))) {
                tileDelegate_->setFocusedTile(tile);
                ui_->cardTable->viewport()->update();
            }
            return true;
        }
    }
    return ViewController::eventFilter(watched, event);
}

void AllCardViewController::viewWillAppear()
{
    if (!updates_) {
        // The sync posts from its own thread: handled here on the GUI thread, in order.
        updates_ = connect(
            &Notifications::instance(), &Notifications::notesDidUpdate, this, [this](EvNotePtr) { scheduleReload(); },
            Qt::QueuedConnection);
    }
    reloadData();
}

void AllCardViewController::viewWillDisappear()
{
    disconnect(updates_);
    updates_ = {};
}
