#include "SeqOcrViewController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>

#include "AlertPresenter.h"
#include "Common.h"
#include "Evernote.h"
#include "NoteServiceClients.h"
#include "ui_SeqOcrViewController.h"

namespace {

enum RunEnd { NoData, Completed, Stopped };

struct TileShape {
    QSize size;
    int shown;
};

// Layout 0: three large tiles; layout 1: eight small ones.
TileShape tileShape(int selectedIndex)
{
    return selectedIndex == 1 ? TileShape{QSize(145, 90), 8} : TileShape{QSize(240, 170), 3};
}

constexpr int kSlideMs = 250;

// The cards of the chosen notebook (the first of that name, as the sync takes it) tagged
// neither "Scanned" nor "Bulk Scanned". A failed listing gives none.
std::vector<EvNotePtr> cardsToRecognise(Common& common)
{
    std::vector<EvNotePtr> cards;
    const QString name = common.settings()->value(Common::kNotebookName).toString();
    if (name.isEmpty()) return cards;
    Evernote& session = common.session();
    edam::NoteList listing;
    try {
        std::optional<std::string> guid;
        for (const edam::Notebook& nb : session.listNotebooks().value_or(std::vector<edam::Notebook>())) {
            if (nb.__isset.name && nb.name == name.toStdString()) {
                guid = nb.guid;
                break;
            }
        }
        if (!guid) return cards;
        edam::NoteFilter filter;
        filter.__set_notebookGuid(*guid);
        listing = session.findNotes(filter).value_or(edam::NoteList());
    } catch (const std::exception& e) {
        qWarning("Exception: %s", e.what());
        return cards;
    }
    qInfo("Note count in this book: %d", int(listing.notes.size()));
    for (const edam::Note& note : listing.notes) {
        std::optional<EvNote> card = EvNote::initWithEDAMNote(note);
        // a card whose tags could not be read might be recognised already: left alone
        if (!card || card->isIncomplete()) continue;
        if (!card->isOCRed() && !card->isSeqORCed()) cards.push_back(std::make_shared<EvNote>(std::move(*card)));
    }
    return cards;
}

}  // namespace

SeqOcrViewController::SeqOcrViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::SeqOcrViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("連続OCR", "OCR at once"));

    ui_->segmentLarge->setText(tx("大きく表示", "Large"));
    ui_->segmentSmall->setText(tx("小さく表示", "Small"));
    ui_->segmentLarge->setToolTip(tx("3 枚を大きく表示", "Three large tiles"));
    ui_->segmentSmall->setToolTip(tx("8 枚を小さく表示", "Eight small tiles"));
    ui_->segmentedControl->setStyleSheet(
        QStringLiteral("QToolButton { padding: 3px 12px; border: 1px solid #8a8a8a; background: #f4f4f4; }"
                       "QToolButton:checked { background: #5a5a5a; color: white; }"
                       "QToolButton:focus { border-color: #2f6fd0; }"));
    addRightBarWidget(ui_->segmentedControl);
    connect(ui_->segmentLarge, &QToolButton::toggled, this, [this](bool on) {
        if (on) changeSegment(0);
    });
    connect(ui_->segmentSmall, &QToolButton::toggled, this, [this](bool on) {
        if (on) changeSegment(1);
    });

    QLabel* tiles[kTileCount] = {ui_->photo0, ui_->photo1, ui_->photo2, ui_->photo3,
                                 ui_->photo4, ui_->photo5, ui_->photo6, ui_->photo7};
    for (int i = 0; i < kTileCount; ++i)
        photos_[i] = tiles[i];
    ui_->tiles->setStyleSheet(QStringLiteral("QLabel { background: #ececec; border: 1px solid #c8c8c8; }"));
    ui_->tileGrid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    ui_->tileGrid->setContentsMargins(16, 16, 16, 16);

    ui_->opView->setStyleSheet(
        QStringLiteral("#opView { background-color: rgba(10, 10, 10, 153); }"
                       "#opView QLabel { color: #e8e8e8; background: transparent; }"
                       "#btnStartOCR { background: white; color: black; border: 1px solid #b0b0b0; border-radius: 6px;"
                       " padding: 6px 18px; }"
                       "#btnStartOCR:pressed { background: #dcdcdc; }"
                       "#btnStartOCR:disabled { color: #8a8a8a; }"
                       "#btnStartOCR:focus { border: 2px solid #2f6fd0; }"));
    QFont counter = ui_->status0->font();
    counter.setPointSizeF(counter.pointSizeF() * 1.5);
    ui_->status0->setFont(counter);
    QFont status = ui_->status1->font();
    status.setPointSizeF(status.pointSizeF() * 1.1);
    ui_->status1->setFont(status);
    ui_->status0->setText(tx("52枚目 / 99枚中", "52 / 99"));
    ui_->status1->setText(tx("OCR 処理中...", "OCR Processing..."));
    ui_->status0->hide();
    ui_->status1->hide();
    ui_->pv->hide();
    ui_->pv->setValue(0);
    ui_->btnStartOCR->setText(tx("OCR開始", "Start OCR"));
    connect(ui_->btnStartOCR, &QPushButton::clicked, this, &SeqOcrViewController::startSeqOCR);

    // The panel slides in when the screen first shows.
    ui_->opView->setMaximumHeight(0);
    slide_ = new QPropertyAnimation(ui_->opView, "maximumHeight", this);
    slide_->setDuration(kSlideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QPropertyAnimation::finished, this, [this] {
        if (panelShown_) ui_->opView->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    // the grid follows the width the tiles have, once the scroll area has it
    ui_->tileArea->viewport()->installEventFilter(this);
    layoutTiles();
    showAnimation();
}

bool SeqOcrViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->tileArea->viewport() && event->type() == QEvent::Resize) layoutTiles();
    return ViewController::eventFilter(watched, event);
}

SeqOcrViewController::~SeqOcrViewController()
{
    // a run in hand ends after its card; its worker clears the run flag
    if (run_) run_->stop = true;
}

void SeqOcrViewController::viewWillAppear()
{
    layoutTiles();
}

void SeqOcrViewController::viewWillDisappear()
{
    // leaving the screen stops a run at the next card
    if (run_) run_->stop = true;
}

void SeqOcrViewController::changeSegment(int index)
{
    if (ocrRunning_ || index == selectedIndex_ || index < 0 || index > 1) return;
    selectedIndex_ = index;
    QSignalBlocker large(ui_->segmentLarge);
    QSignalBlocker small(ui_->segmentSmall);
    ui_->segmentLarge->setChecked(index == 0);
    ui_->segmentSmall->setChecked(index == 1);
    layoutTiles();
}

void SeqOcrViewController::layoutTiles()
{
    const TileShape shape = tileShape(selectedIndex_);
    const int spacing = ui_->tileGrid->horizontalSpacing();
    const QMargins margins = ui_->tileGrid->contentsMargins();
    const int width = ui_->tileArea->viewport()->width() - margins.left() - margins.right();
    const int columns = std::clamp((width + spacing) / (shape.size.width() + spacing), 1, shape.shown);
    if (columns == columns_ && selectedIndex_ == laidOut_) return;
    columns_ = columns;
    laidOut_ = selectedIndex_;
    for (QLabel* tile : photos_)
        ui_->tileGrid->removeWidget(tile);
    for (int i = 0; i < kTileCount; ++i) {
        QLabel* tile = photos_[i];
        tile->setFixedSize(shape.size);
        if (i < shape.shown) {
            ui_->tileGrid->addWidget(tile, i / columns, i % columns);
            tile->show();
        } else {
            tile->hide();
        }
        showTile(i);
    }
}

void SeqOcrViewController::showTile(int index)
{
    QLabel* tile = photos_[index];
    const QImage& image = images_[index];
    if (image.isNull()) {
        tile->clear();
        return;
    }
    const qreal dpr = tile->devicePixelRatioF();
    const QSize room = (tile->size() - QSize(4, 4)) * dpr;
    QPixmap picture = QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(dpr);
    tile->setPixmap(picture);
}

QImage SeqOcrViewController::tileImage(int index) const
{
    return index >= 0 && index < kTileCount ? images_[index] : QImage();
}

void SeqOcrViewController::shiftTiles(const QImage& newest)
{
    // each tile takes the one before it; a tile without image passes nothing on
    const int last = selectedIndex_ == 1 ? kTileCount - 1 : 2;
    for (int i = last; i >= 1; --i) {
        if (!images_[i - 1].isNull()) images_[i] = images_[i - 1];
    }
    images_[0] = newest;
    for (int i = 0; i < kTileCount; ++i)
        showTile(i);
}

void SeqOcrViewController::slidePanel()
{
    const int from = std::min(ui_->opView->maximumHeight(), std::max(ui_->opView->height(), 0));
    const int to = panelShown_ ? ui_->opView->sizeHint().height() : 0;
    slide_->stop();
    slide_->setStartValue(from);
    slide_->setEndValue(to);
    slide_->start();
}

void SeqOcrViewController::showAnimation()
{
    panelShown_ = true;
    ui_->btnStartOCR->setText(tx("OCR開始", "Start OCR"));
    slidePanel();
}

void SeqOcrViewController::startSeqOCR()
{
    if (ocrRunning_) {
        // a stop request: the card in hand is finished, no further card starts
        if (run_) run_->stop = true;
        ui_->btnStartOCR->setEnabled(false);
        return;
    }
    startAnimation();
}

void SeqOcrViewController::startAnimation()
{
    ocrRunning_ = true;
    execSecOCR();
    ui_->pv->setValue(0);
    ui_->segmentedControl->hide();
    setBackHidden(true);
    ui_->status0->show();
    ui_->status1->show();
    ui_->pv->show();
    ui_->btnStartOCR->setText(tx("OCR停止", "Stop OCR"));
    ui_->btnStartOCR->setEnabled(true);
    panelShown_ = true;
    slidePanel();
}

void SeqOcrViewController::stopAnimation()
{
    if (run_) run_->stop = true;
    ocrRunning_ = false;
    ui_->segmentedControl->show();
    setBackHidden(false);
    ui_->status0->hide();
    ui_->pv->hide();
    // the outcome of the run stays in view
    ui_->status1->setVisible(!ui_->status1->text().isEmpty());
    ui_->btnStartOCR->setText(tx("OCR開始", "Start OCR"));
    ui_->btnStartOCR->setEnabled(true);
    panelShown_ = true;
    slidePanel();
}

void SeqOcrViewController::execSecOCR()
{
    Common& common = this->common();
    common.setSeqOcrRunning(true);
    ui_->status0->setText(QString());
    ui_->status1->setText(tx("OCR 処理中...", "OCR Processing..."));
    run_ = std::make_shared<Run>();
    currentNoteIndex_ = -1;
    cardCount_ = 0;
    doneCount_ = 0;
    failedCount_ = 0;

    const std::shared_ptr<Run> run = run_;
    const QPointer<SeqOcrViewController> screen(this);
    const int side = qRound((selectedIndex_ == 1 ? 145 : 240) * devicePixelRatioF());
    // Tells the screen, on the GUI thread and in order, while it lives.
    auto tell = [screen](auto step) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [screen, step = std::move(step)]() {
                if (screen) step(*screen);
            },
            Qt::QueuedConnection);
    };
    runService(
        [&common, run, side, tell]() -> int {
            // the run flag is cleared at every end of the run, whoever is left to hear of it
            struct ClearFlag {
                Common& common;
                ~ClearFlag() { common.setSeqOcrRunning(false); }
            } clear{common};
            const std::vector<EvNotePtr> cards = cardsToRecognise(common);
            const int count = int(cards.size());
            if (count == 0) return NoData;
            for (int i = 0; i < count; ++i) {
                if (run->stop) return Stopped;
                const EvNotePtr& card = cards[size_t(i)];
                tell([i, count](SeqOcrViewController& s) { s.noteProcess(i, count); });
                // a card recognised meanwhile is refused and skipped
                if (card->applyOCRAlone(false)) {
                    const QImage thumbnail = card->imageAtIndex(0, side);
                    tell([thumbnail](SeqOcrViewController& s) { s.afterGetNotePhoto(thumbnail); });
                    const bool uploaded = common.addNote(card, true);
                    tell([i, count, uploaded](SeqOcrViewController& s) { s.afterUpload(i, count, uploaded); });
                }
            }
            return run->stop ? Stopped : Completed;
        },
        [this](ServiceOutcome<int> outcome) { runEnded(outcome.value.value_or(Stopped), outcome.error); });
}

void SeqOcrViewController::noteProcess(int index, int count)
{
    currentNoteIndex_ = index;
    cardCount_ = count;
    ui_->status0->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(count));
    ui_->status1->setText(tx("OCR 処理中...", "OCR Processing..."));
    ui_->pv->setValue(ui_->pv->maximum() * index / std::max(count, 1));
}

void SeqOcrViewController::afterGetNotePhoto(const QImage& thumbnail)
{
    shiftTiles(thumbnail);
}

void SeqOcrViewController::afterUpload(int index, int count, bool uploaded)
{
    currentNoteIndex_ = index + 1;
    if (uploaded) {
        ++doneCount_;
        return;
    }
    ++failedCount_;
    ui_->status1->setText(tx("%1 / %2 枚目のアップロードに失敗しました", "Card %1 of %2 could not be uploaded")
                              .arg(index + 1)
                              .arg(count));
}

void SeqOcrViewController::runEnded(int end, std::exception_ptr error)
{
    if (error) common().showAnyException(error);
    if (error || end == Stopped) {
        ui_->status1->setText(tx("OCR処理停止", "OCR stopped"));
        stopAnimation();
        return;
    }
    if (end == NoData) {
        ui_->status0->setText(QString());
        ui_->status1->setText(tx("対象データがありません", "Data do not exist"));
        stopAnimation();
        return;
    }
    ui_->pv->setValue(ui_->pv->maximum());
    QString done = tx("OCR 処理完了", "OCR Completed");
    if (failedCount_ > 0) done += tx("（失敗 %1 枚）", " (%1 failed)").arg(failedCount_);
    ui_->status1->setText(done);
    ocrRunning_ = false;
    ui_->btnStartOCR->setEnabled(false);
    const QPointer<SeqOcrViewController> screen(this);
    alerts().ask(tx("お知らせ", "Information"), tx("連続OCR 処理完了しました", "OCR at once completed"),
                 {QStringLiteral("OK")}, [screen](int) {
                     if (screen) screen->stopAnimation();
                 });
}
