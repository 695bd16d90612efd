#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

#include "ScreenContext.h"
#include "ServiceCall.h"

class AlertPresenter;
class NavigationStack;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

// The base of every screen: its place in a navigation stack, its bar (title, left and right
// buttons, busy indicator), its texts in the language chosen when it was made, and the way
// it runs slow work off the GUI thread.
class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(ScreenContext& context, QWidget* parent = nullptr);
    ~ViewController() override;

    ScreenContext& context() const { return context_; }
    Common& common() const { return context_.common(); }
    const Platform& platform() const { return context_.platform(); }
    AlertPresenter& alerts() const;
    NavigationStack* navigationController() const { return navigation_; }

    // Bar.
    QString title() const { return title_; }
    void setTitle(const QString& title);
    QPushButton* setLeftBarButton(const QString& text, const QString& objectName, std::function<void()> action);
    QPushButton* setRightBarButton(const QString& text, const QString& objectName, std::function<void()> action);
    void addRightBarWidget(QWidget* widget);
    void setTitleWidget(QWidget* widget);
    void setBackHidden(bool hidden);
    bool backHidden() const { return backHidden_; }
    void setNavigationBarHidden(bool hidden);
    bool navigationBarHidden() const { return barHidden_; }
    QWidget* navigationBar();

    // Life on the stack.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
    // The field Ctrl+F goes to, if the screen has one.
    virtual QWidget* searchField() const { return nullptr; }

    // Other screens, by class name through the registry; false when that screen is not built.
    ViewController* makeScreen(const QString& className, const QVariantMap& args = {}) const;
    bool pushScreen(const QString& className, const QVariantMap& args = {});
    // Back to the home screen already in the stack, or a new one when there is none.
    void goHome();
    // Shows a screen over this one; done gets what it hands back (an invalid value for nothing).
    bool presentModal(ViewController* screen, std::function<void(const QVariant&)> done = {});
    bool presentModal(const QString& className, const QVariantMap& args, std::function<void(const QVariant&)> done);
    // Called by a screen shown modally: closes it and hands back result.
    void dismissModal(const QVariant& result = QVariant());
    bool isModal() const { return modalDone_ != nullptr; }

    // Language, decided once when the screen is made.
    bool isJP() const { return isJP_; }
    QString tx(const QString& ja, const QString& en) const { return isJP_ ? ja : en; }
    QString tx(const char* ja, const char* en) const { return isJP_ ? QString::fromUtf8(ja) : QString::fromUtf8(en); }

    // Busy indicator; nested: shown while any holder keeps it.
    void setBusy(bool busy);
    bool isBusy() const { return busyCount_ > 0; }

    // Runs work off the GUI thread with the busy indicator shown and the given widgets
    // disabled, then calls then on the GUI thread with the outcome (not after the screen is gone).
    template <class Work, class Then>
    void runService(Work work, Then then, QList<QWidget*> disable = {})
    {
        setBusy(true);
        QList<QPointer<QWidget>> held;
        for (QWidget* w : disable) {
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                held.append(w);
            }
        }
        ServiceCall::run(this, std::move(work), [this, then = std::move(then), held](auto outcome) mutable {
            for (const QPointer<QWidget>& w : held) {
                if (w) w->setEnabled(true);
            }
            setBusy(false);
            then(std::move(outcome));
        });
    }

signals:
    void barChanged();

private:
    friend class NavigationStack;
    void setNavigationController(NavigationStack* navigation) { navigation_ = navigation; }
    void setModalDone(std::function<void(const QVariant&)> done, QWidget* dialog);
    void ensureBar();

    ScreenContext& context_;
    NavigationStack* navigation_ = nullptr;
    QString title_;
    bool isJP_ = false;
    bool backHidden_ = false;
    bool barHidden_ = false;
    int busyCount_ = 0;

    QPointer<QWidget> bar_;  // owned by the stack's bar area while shown
    QHBoxLayout* leftSlot_ = nullptr;
    QHBoxLayout* titleSlot_ = nullptr;
    QHBoxLayout* rightSlot_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QProgressBar* busy_ = nullptr;

    std::function<void(const QVariant&)> modalDone_;
    QPointer<QWidget> modalDialog_;
};
