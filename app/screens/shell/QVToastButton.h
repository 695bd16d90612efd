#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class SyncToast;

// The translucent sync toast over the window, following the toast's appear and disappear.
class QVToastButton : public QLabel {
    Q_OBJECT
public:
    QVToastButton(SyncToast& toast, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void fade(bool in);
    QGraphicsOpacityEffect* opacity_ = nullptr;
};
