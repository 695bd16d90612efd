#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class SyncToast;

// Asked once a second while the toast is up.
class QVToastButtonDelegate {
public:
    virtual ~QVToastButtonDelegate() = default;
    virtual bool QVToastButtonShouldHide(const SyncToast& toast) = 0;
};

// The sync toast's life: shown with a text, polled by a 1-second timer, hidden when the
// delegate says so. A view follows its appear/disappear signals. Lives on the main thread.
class SyncToast : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 1000;

    explicit SyncToast(QObject* parent = nullptr);
    void setDelegate(QVToastButtonDelegate* delegate) { delegate_ = delegate; }
    QVToastButtonDelegate* delegate() const { return delegate_; }
    const QString& text() const { return text_; }
    bool isShown() const { return shown_; }
    bool isPolling() const { return timer_ != nullptr; }

public slots:
    void setText(const QString& text);  // then show
    void show();
    void updateStatus();
    void hide();

signals:
    void appear(const QString& text);
    void disappear();

private:
    QVToastButtonDelegate* delegate_ = nullptr;
    QString text_ = QStringLiteral("?");
    bool shown_ = false;
    QTimer* timer_ = nullptr;
};
