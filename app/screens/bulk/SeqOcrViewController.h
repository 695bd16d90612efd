#pragma once

#include <QImage>
#include <QList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <vector>

#include "Notifications.h"
#include "ViewController.h"

namespace Ui {
class SeqOcrViewController;
}
class QLabel;
class QPropertyAnimation;

// Recognises, one after the other, the cards of the chosen notebook not recognised yet: each
// card is read, shown as the newest tile, merged and uploaded with "Bulk Scanned". The whole
// run works off the GUI thread; the sync's tick waits while it goes on.
class SeqOcrViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kTileCount = 8;

    SeqOcrViewController(ScreenContext& context, const QVariantMap& args = {});
    ~SeqOcrViewController() override;

    void viewWillAppear() override;
    void viewWillDisappear() override;

    // 0: three large tiles, 1: eight small ones.
    int selectedIndex() const { return selectedIndex_; }
    void changeSegment(int index);
    // Start, or, while a run goes on, a stop request.
    void startSeqOCR();
    bool ocrRunning() const { return ocrRunning_; }
    bool stopOCR() const { return run_ && run_->stop.load(); }
    // -1 before a run.
    int currentNoteIndex() const { return currentNoteIndex_; }
    int cardCount() const { return cardCount_; }
    // Cards recognised and uploaded in the last run; those whose upload failed.
    int doneCount() const { return doneCount_; }
    int failedCount() const { return failedCount_; }
    QImage tileImage(int index) const;
    bool panelShown() const { return panelShown_; }

    // What a run hears from its worker, in order, on the GUI thread.
    struct Run {
        std::atomic<bool> stop{false};
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void execSecOCR();
    void showAnimation();
    void startAnimation();
    void stopAnimation();
    void slidePanel();
    void layoutTiles();
    void showTile(int index);
    void shiftTiles(const QImage& newest);

    void noteProcess(int index, int count);
    void afterGetNotePhoto(const QImage& thumbnail);
    void afterUpload(int index, int count, bool uploaded);
    void runEnded(int end, std::exception_ptr error);

    std::unique_ptr<Ui::SeqOcrViewController> ui_;
    QLabel* photos_[kTileCount] = {};
    QImage images_[kTileCount];
    QPropertyAnimation* slide_ = nullptr;

    int selectedIndex_ = 0;
    // the grid as last laid out
    int columns_ = 0;
    int laidOut_ = -1;
    bool ocrRunning_ = false;
    bool panelShown_ = false;
    int currentNoteIndex_ = -1;
    int cardCount_ = 0;
    int doneCount_ = 0;
    int failedCount_ = 0;
    std::shared_ptr<Run> run_;
};
