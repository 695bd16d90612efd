#pragma once

#include <QPointF>
#include <QWidget>

class QVDragView;

// Told when a handle was moved.
class QVDragViewDelegate {
public:
    virtual ~QVDragViewDelegate() = default;
    virtual void QVDragViewDidMove(QVDragView* handle) = 0;
};

// A corner handle of the photo view: dragged with the mouse (or moved with the arrow keys when
// focused), without bounds, so it may leave the photo.
class QVDragView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 44;

    explicit QVDragView(QVDragViewDelegate* delegate, QWidget* parent = nullptr);
    // The handle's centre in pixels of the image its photo view shows; (0, 0) outside one.
    QPointF remappedCenter() const;
    // Places the handle's centre at a point of its parent.
    void setCenter(QPointF center);
    QPointF center() const;
    // Drawn half transparent until the correction is on.
    void setAlpha(qreal alpha);
    qreal alpha() const { return m_alpha; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void moveBy(QPointF delta);

    QVDragViewDelegate* _delegate;
    QPointF startLocation;
    qreal m_alpha = 0.5;
};
