#pragma once

#include <QWidget>

// A short text in a red pill with a white outline, like the count on an application icon.
// A click anywhere on it emits clicked.
class QVBadgeView : public QWidget {
    Q_OBJECT
public:
    explicit QVBadgeView(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
};
