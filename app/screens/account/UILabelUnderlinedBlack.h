#pragma once

#include <QColor>
#include <QLabel>

// A link label: its text over a one-pixel line across its whole width, in the link tint.
// A click, or Return or Space while it has the focus, activates it.
class UILabelUnderlinedBlack : public QLabel {
    Q_OBJECT
public:
    static QColor tint() { return QColor(172, 226, 106); }

    explicit UILabelUnderlinedBlack(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
