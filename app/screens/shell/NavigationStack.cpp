#include "NavigationStack.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ViewController.h"

namespace {

bool isTextInput(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w);
}

}  // namespace

NavigationStack::NavigationStack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationStack"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    barArea_ = new QWidget;
    barArea_->setObjectName(QStringLiteral("barArea"));
    barArea_->setAttribute(Qt::WA_StyledBackground);
    barArea_->setMinimumHeight(44);
    auto* row = new QHBoxLayout(barArea_);
    row->setContentsMargins(6, 4, 6, 4);
    back_ = new QPushButton(QStringLiteral("\u2039"));
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setToolTip(tr("Back (Alt+Left)"));
    back_->setFocusPolicy(Qt::TabFocus);
    connect(back_, &QPushButton::clicked, this, [this] { goBack(); });
    bars_ = new QStackedWidget;
    row->addWidget(back_);
    row->addWidget(bars_, 1);
    column->addWidget(barArea_);

    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    column->addWidget(pages_, 1);

    auto* altLeft = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    altLeft->setContext(Qt::WidgetWithChildrenShortcut);
    connect(altLeft, &QShortcut::activated, this, [this] { goBack(); });
    auto* backspace = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    backspace->setContext(Qt::WidgetWithChildrenShortcut);
    connect(backspace, &QShortcut::activated, this, [this] {
        if (!isTextInput(QApplication::focusWidget())) goBack();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (ViewController* t = top()) {
            if (QWidget* field = t->searchField()) field->setFocus(Qt::ShortcutFocusReason);
        }
    });
    updateBar();
}

NavigationStack::~NavigationStack()
{
    for (const QPointer<ViewController>& s : stack_) {
        if (s) s->setNavigationController(nullptr);
    }
}

ViewController* NavigationStack::top() const
{
    for (int i = int(stack_.size()) - 1; i >= 0; --i) {
        if (stack_[i]) return stack_[i];
    }
    return nullptr;
}

QList<ViewController*> NavigationStack::screens() const
{
    QList<ViewController*> out;
    for (const QPointer<ViewController>& s : stack_) {
        if (s) out.append(s);
    }
    return out;
}

void NavigationStack::setRoot(ViewController* screen)
{
    ViewController* previous = top();
    if (previous) previous->viewWillDisappear();
    const auto old = stack_;
    stack_.clear();
    for (const QPointer<ViewController>& s : old) {
        if (s) removeScreen(s);
    }
    if (!screen) {
        updateBar();
        return;
    }
    adopt(screen);
    showTop(nullptr);
}

void NavigationStack::push(ViewController* screen)
{
    if (!screen) return;
    ViewController* previous = top();
    if (previous) previous->viewWillDisappear();
    adopt(screen);
    showTop(previous);
}

void NavigationStack::adopt(ViewController* screen)
{
    screen->setNavigationController(this);
    stack_.append(screen);
    pages_->addWidget(screen);
    bars_->addWidget(screen->navigationBar());
    connect(screen, &ViewController::barChanged, this, &NavigationStack::updateBar);
}

void NavigationStack::removeScreen(ViewController* screen)
{
    disconnect(screen, nullptr, this, nullptr);
    pages_->removeWidget(screen);
    if (QWidget* bar = screen->navigationBar()) {
        bars_->removeWidget(bar);
        bar->setParent(nullptr);
    }
    screen->setNavigationController(nullptr);
    screen->hide();
    screen->deleteLater();
}

void NavigationStack::pop()
{
    if (stack_.size() <= 1) return;
    ViewController* leaving = top();
    if (leaving) leaving->viewWillDisappear();
    stack_.removeLast();
    if (leaving) removeScreen(leaving);
    while (!stack_.isEmpty() && !stack_.last())
        stack_.removeLast();
    showTop(nullptr);
}

void NavigationStack::popTo(ViewController* screen)
{
    const int index = int(stack_.indexOf(screen));
    if (index < 0 || index == stack_.size() - 1) return;
    ViewController* leaving = top();
    if (leaving) leaving->viewWillDisappear();
    while (stack_.size() > index + 1) {
        QPointer<ViewController> s = stack_.takeLast();
        if (s) removeScreen(s);
    }
    showTop(nullptr);
}

bool NavigationStack::popToClass(const char* className)
{
    for (const QPointer<ViewController>& s : stack_) {
        if (s && qstrcmp(s->metaObject()->className(), className) == 0) {
            popTo(s);
            return true;
        }
    }
    return false;
}

void NavigationStack::popToRoot()
{
    if (!stack_.isEmpty()) popTo(stack_.first());
}

bool NavigationStack::goBack()
{
    if (!back_->isVisible() || !back_->isEnabled()) return false;
    pop();
    return true;
}

void NavigationStack::showTop(ViewController* previous)
{
    Q_UNUSED(previous);
    ViewController* t = top();
    if (!t) return;
    t->viewWillAppear();
    pages_->setCurrentWidget(t);
    bars_->setCurrentWidget(t->navigationBar());
    updateBar();
    t->viewDidAppear();
    if (!t->isAncestorOf(QApplication::focusWidget())) t->setFocus(Qt::OtherFocusReason);
    emit topChanged(t);
}

void NavigationStack::updateBar()
{
    ViewController* t = top();
    barArea_->setVisible(t && !t->navigationBarHidden());
    back_->setVisible(t && stack_.size() > 1 && !t->backHidden());
}
