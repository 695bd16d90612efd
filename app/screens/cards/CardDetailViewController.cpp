#include "CardDetailViewController.h"

#include "ui_CardDetailViewController.h"

#include "AlertPresenter.h"
#include "CardUrls.h"
#include "Common.h"
#include "ContactExporter.h"
#include "DetailCell.h"
#include "EvNote.h"
#include "GlyphIcon.h"
#include "NavigationStack.h"
#include "PhotoStrip.h"
#include "SegmentedControl.h"
#include "UrlOpener.h"
#include "VCardWriter.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

const QColor CardDetailViewController::kFavoriteTint(255, 255, 255);
const QColor CardDetailViewController::kPlainTint(29, 30, 31);

namespace {

QString orEmpty(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

QFont sized(int pixels, bool bold = false)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

CardDetailViewController::CardDetailViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::CardDetailViewController>())
{
    ui_->setupUi(this);
    note_ = args.value(QStringLiteral("note")).value<EvNotePtr>();
    if (!note_) note_ = std::make_shared<EvNote>();

    setRightBarButton(tx("編集", "Edit"), QStringLiteral("editButton"), [this] { doneSelect(); });

    segments_ = new SegmentedControl({tx("詳細", "Details"), tx("メモ", "Memo")},
                                     {QStringLiteral("detailsSegment"), QStringLiteral("memoSegment")});
    connect(segments_, &SegmentedControl::changed, this, &CardDetailViewController::changeSegment);
    setTitleWidget(segments_);

    strip_ = new PhotoStrip(ui_->hScrollView);
    connect(strip_, &PhotoStrip::thumbnailTapped, this, &CardDetailViewController::tapThumbnail);

    ui_->scrollContents->setObjectName(QStringLiteral("scrollContents"));
    setStyleSheet(
        QStringLiteral("#scrollContents, #memoPage { background: rgb(224, 222, 205); }"
                       "#fieldTable { background: white; border: 1px solid rgb(200, 198, 180); border-radius: 8px; }"
                       "#deleteNote { background: rgb(196, 48, 43); color: white; border-radius: 6px; padding: 10px;"
                       " font-weight: bold; }"
                       "#deleteNote:focus { border: 2px solid rgb(90, 20, 20); }"
                       "#toolBar { background: rgb(110, 110, 110); border: none; spacing: 24px; }"));
    ui_->name0->setFont(sized(28, true));
    for (QLabel* l : {ui_->name1, ui_->name2, ui_->name3}) {
        l->setFont(sized(16));
        l->setStyleSheet(QStringLiteral("color: rgb(80, 80, 80);"));
    }
    ui_->txtMemo->setFont(sized(16));

    struct RowAction {
        const char* name;
        const char* glyph;
        const char* ja;
        const char* en;
        void (CardDetailViewController::*action)();
    };
    const RowAction actions[4] = {
        {"addressRow", "\u2302", "地図", "Map", &CardDetailViewController::tapAddress},
        {"telRow", "\u260E", "電話", "Call", &CardDetailViewController::tapTel},
        {"faxRow", "\u213B", "FAX", "Fax", &CardDetailViewController::tapFax},
        {"mailRow", "\u2709", "メール", "Mail", &CardDetailViewController::tapMail},
    };
    auto* rowsLayout = static_cast<QVBoxLayout*>(ui_->fieldTable->layout());
    for (int i = 0; i < 4; ++i) {
        auto* cell = new DetailCell(ui_->fieldTable);
        cell->setObjectName(QLatin1String(actions[i].name));
        cell->icon()->setIcon(GlyphIcon::make(QString::fromUtf8(actions[i].glyph), QColor(60, 100, 40)));
        cell->icon()->setToolTip(tx(actions[i].ja, actions[i].en));
        cell->icon()->setAccessibleName(cell->icon()->toolTip());
        connect(cell, &DetailCell::iconTapped, this, actions[i].action);
        rowsLayout->addWidget(cell);
        rows_[i] = cell;
    }

    ui_->deleteNote->setText(tx("削除", "Delete"));
    connect(ui_->deleteNote, &QPushButton::clicked, this, &CardDetailViewController::deleteNote);

    ui_->toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto addTool = [this](const QString& glyph, const QString& text, const char* name, auto slot) {
        QAction* action = ui_->toolBar->addAction(GlyphIcon::make(glyph, Qt::white), text);
        connect(action, &QAction::triggered, this, slot);
        QWidget* button = ui_->toolBar->widgetForAction(action);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::StrongFocus);  // reachable with Tab, pressed with Space
        return action;
    };
    auto spacer = [this] {
        auto* w = new QWidget;
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        ui_->toolBar->addWidget(w);
    };
    spacer();
    addTool(QStringLiteral("\u21E9"), tx("vCard保存", "Save vCard"), "addressBookButton",
            &CardDetailViewController::addressBook);
    spacer();
    addTool(QStringLiteral("\u2709"), tx("メール", "Mail"), "mailButton", &CardDetailViewController::mail);
    spacer();
    favoriteAction_ = addTool(QStringLiteral("\u2605"), tx("お気に入り", "Favorite"), "favoriteButton",
                              &CardDetailViewController::toggleFavoriteTag);
    spacer();
    ui_->toolBar->setStyleSheet(QStringLiteral("QToolButton { color: white; }"));

    connect(&Notifications::instance(), &Notifications::noteDidChangeFavorited, this, [this](EvNotePtr card) {
        if (card == note_) updateFavoriteTint();
    });

    ui_->pages->setCurrentIndex(0);
    refresh();
}

CardDetailViewController::~CardDetailViewController() = default;

void CardDetailViewController::refresh()
{
    const EvNote& card = *note_;
    ui_->name0->setText(VCardWriter::displayName(card));
    ui_->name1->setText(QStringLiteral("%1 %2").arg(orEmpty(card.kana0()), orEmpty(card.kana1())));
    ui_->name2->setText(card.company());
    ui_->name3->setText(card.comkana());
    const QString values[4] = {card.fullAddress(), card.tel(), card.fax(), card.email()};
    for (int i = 0; i < 4; ++i)
        rows_[i]->data()->setText(values[i]);
    ui_->txtMemo->setPlainText(card.memo());
    updateFavoriteTint();
}

void CardDetailViewController::updateFavoriteTint()
{
    favoriteTint_ = note_->isFavorited() ? kFavoriteTint : kPlainTint;
    favoriteAction_->setIcon(GlyphIcon::make(QStringLiteral("\u2605"), favoriteTint_));
    favoriteAction_->setToolTip(note_->isFavorited() ? tx("お気に入りから外す", "Remove from favorites")
                                                     : tx("お気に入りに追加", "Add to favorites"));
}

void CardDetailViewController::viewWillAppear()
{
    refresh();
    strip_->reload(note_);
    if (firstAppear_ && !note_->isNew() && PhotoStrip::hasMissingPhoto(*note_)) {
        EvNotePtr note = note_;
        runService([note] { return note->loadPhotosFromEverNote(); },
                   [this](ServiceOutcome<bool>) { strip_->reload(note_); });
    }
}

void CardDetailViewController::viewDidAppear()
{
    firstAppear_ = false;
}

void CardDetailViewController::doneSelect()
{
    pushScreen(QStringLiteral("CardEditViewController"), {{QStringLiteral("note"), QVariant::fromValue(note_)}});
}

void CardDetailViewController::changeSegment(int index)
{
    segments_->select(index);
    selectedIndex_ = index;
    stayup_ = index == 1;
    ui_->pages->setCurrentIndex(stayup_ ? 1 : 0);
    ui_->toolBar->setVisible(!stayup_);
    ui_->scrollView->verticalScrollBar()->setValue(0);
}

void CardDetailViewController::tapThumbnail(int index)
{
    pushScreen(QStringLiteral("EnlargePhotoViewController"), {{QStringLiteral("note"), QVariant::fromValue(note_)},
                                                              {QStringLiteral("toolbarVisible"), false},
                                                              {QStringLiteral("photoIndex"), index}});
}

// ---- links ----

void CardDetailViewController::tapAddress()
{
    const QUrl url = CardUrls::mapUrl(note_->fullAddress());
    if (url.isValid() && platform().urls) platform().urls->openUrl(url);
}

void CardDetailViewController::tapTel()
{
    dial(note_->tel());
}

void CardDetailViewController::tapFax()
{
    dial(note_->fax());
}

void CardDetailViewController::dial(const QString& value)
{
    const QUrl url = CardUrls::telUrl(value);
    if (!url.isValid() || !platform().urls) return;
    if (platform().urls->canOpenScheme(QStringLiteral("tel"))) {
        platform().urls->openUrl(url);
        return;
    }
    // no program dials here: the number can be copied instead
    const QString number = CardUrls::dialableNumber(value);
    QPointer<CardDetailViewController> guard(this);
    alerts().ask(QString(), number, {tx("番号をコピー", "Copy number"), tx("キャンセル", "Cancel")},
                 [guard, number](int button) {
                     if (guard && button == 0) QGuiApplication::clipboard()->setText(number);
                 });
}

void CardDetailViewController::tapMail()
{
    const QUrl url = CardUrls::mailtoUrl(note_->email());
    if (url.isValid() && platform().urls) platform().urls->openUrl(url);
}

// ---- vCard ----

void CardDetailViewController::addressBook()
{
    if (!platform().contacts) return;
    QImage photo;
    if (note_->getImageCount() > 0 && (!note_->cachedImageAtIndex(0, 0).isNull() || QFile::exists(note_->photoPath(0))))
        photo = note_->imageAtIndex(0);
    const QByteArray vcard = VCardWriter::write(*note_, photo);
    QPointer<CardDetailViewController> guard(this);
    platform().contacts->exportContact(
        this, VCardWriter::suggestedFileName(*note_), vcard, [guard](ContactExporter::Result result) {
            if (!guard) return;
            if (result == ContactExporter::Result::Saved)
                guard->alerts().showAlert(QStringLiteral("Marnolo"), guard->tx("登録しました", "Saved"),
                                          QStringLiteral("OK"));
            else if (result == ContactExporter::Result::Failed)
                guard->alerts().showAlert(guard->tx("エラー", "Error"),
                                          guard->tx("保存できませんでした", "Could not be saved"),
                                          QStringLiteral("OK"));
        });
}

// ---- mail ----

MailComposer::Mail CardDetailViewController::mailFor(const EvNote& card, bool jp)
{
    const QString jpBody = QString::fromUtf8(
        "名前: %1 %2  名前（フリガナ）: %3 %4 会社: %5 会社（フリガナ）: %6 住所: %7 電話: %8 FAX: %9 E-MAIL: %10");
    const QString enBody = QString::fromUtf8(
        "NAME: %1 %2  NAME（kana）: %3 %4 Company: %5 Company（kana）: %6 Address: %7 Phone: %8 FAX: %9 E-MAIL: %10");
    MailComposer::Mail mail;
    mail.body = (jp ? jpBody : enBody)
                    .arg(orEmpty(card.name0()), orEmpty(card.name1()), orEmpty(card.kana0()), orEmpty(card.kana1()),
                         orEmpty(card.company()), orEmpty(card.comkana()), card.fullAddress(), orEmpty(card.tel()),
                         orEmpty(card.fax()))
                    .arg(orEmpty(card.email()));
    mail.subject = card.title().isEmpty() ? card.noteTitle() : card.title();
    for (int i = 0; i < card.getImageCount() && i < kMaxAttachments; ++i) {
        const QString path = card.photoPath(i);
        if (!path.isEmpty() && QFile::exists(path)) mail.attachments.append(path);
    }
    return mail;
}

void CardDetailViewController::mail()
{
    if (!platform().mail || !platform().mail->isAvailable()) {
        alerts().showAlert(QString(), QString::fromUtf8("メールアドレスが設定されていません"), QStringLiteral("OK"));
        return;
    }
    if (note_->isNew() || !PhotoStrip::hasMissingPhoto(*note_)) {
        composeMail();
        return;
    }
    // the photos to attach come first
    EvNotePtr note = note_;
    runService([note] { return note->loadPhotosFromEverNote(); }, [this](ServiceOutcome<bool>) { composeMail(); });
}

void CardDetailViewController::composeMail()
{
    if (!platform().mail->compose(mailFor(*note_, isJP())))
        alerts().showAlert(QString(), tx("送信に失敗しました", "Failed"), QStringLiteral("OK"));
}

// ---- favourite and deletion ----

void CardDetailViewController::toggleFavoriteTag()
{
    EvNotePtr note = note_;
    QWidget* button = ui_->toolBar->widgetForAction(favoriteAction_);
    runService([note] { note->togglefav(); }, [this](ServiceOutcome<bool>) { updateFavoriteTint(); }, {button});
}

void CardDetailViewController::deleteNote()
{
    QPointer<CardDetailViewController> guard(this);
    alerts().ask(tx("削除確認", "Confirmation"), tx("削除してもよろしいですか？", "OK to delete?"),
                 {tx("いいえ", "NO"), tx("はい", "YES")}, [guard](int button) {
                     if (!guard || button != 1) return;
                     EvNotePtr note = guard->note_;
                     Common* common = &guard->common();
                     guard->runService([note, common] { common->deleteNote(note); },
                                       [guard](ServiceOutcome<bool>) {
                                           if (guard && guard->navigationController())
                                               guard->navigationController()->pop();
                                       },
                                       {guard->ui_->deleteNote, guard->ui_->toolBar});
                 });
}
