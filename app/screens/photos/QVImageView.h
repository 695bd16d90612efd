#pragma once

#include <QImage>
#include <QWidget>

#include "PhotoImaging.h"
#include "QVDragView.h"

// Shows a photo aspect-fit, turns it, and with four corner handles straightens the card in it.
// States: plain (the turned photo), editing (handles shown over the turned photo) and
// corrected (the straightened card, once a handle was moved and edit mode left).
class QVImageView : public QWidget, public QVDragViewDelegate {
    Q_OBJECT
public:
    explicit QVImageView(QWidget* parent = nullptr);

    // Shows a new photo; the same photo again changes nothing.
    void setImage(const QImage& image);
    const QImage& originalImage() const { return m_original; }
    // What the view shows now (the turned photo or the straightened card).
    const QImage& displayedImage() const { return m_displayed; }

    int angle() const { return m_angle; }
    bool isPortrait() const { return PhotoImaging::isPortraitAngle(m_angle); }
    // A quarter turn clockwise; the correction goes off.
    void rotate();

    bool homographyEnabled() const { return m_homography; }
    void setHomographyEnabled(bool on);
    void toggleHomography() { setHomographyEnabled(!m_homography); }
    bool editModeEnabled() const { return m_editMode; }
    void setEditModeEnabled(bool on);
    // A click on the view is reported (clicked()) only while taps are enabled.
    void setTapEnabled(bool on) { m_tapEnabled = on; }
    bool tapEnabled() const { return m_tapEnabled; }

    QVDragView* lt() const { return m_handles[0]; }
    QVDragView* lb() const { return m_handles[1]; }
    QVDragView* rb() const { return m_handles[2]; }
    QVDragView* rt() const { return m_handles[3]; }
    // The handles' centres in pixels of the shown photo, as read at the last handle move.
    const PhotoImaging::Corners& corners() const { return m_centers; }
    // Where the shown image lies in the view (aspect fit).
    QRectF imageRect() const;

    void QVDragViewDidMove(QVDragView* handle) override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showCalculatedImage();
    void placeHandles();

    QImage m_original;
    QImage m_displayed;
    int m_angle = 0;
    bool m_homography = false;
    bool m_editMode = false;
    bool m_tapEnabled = true;
    QVDragView* m_handles[4] = {};
    PhotoImaging::Corners m_centers{};
};
