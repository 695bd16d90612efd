#include "ViewController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "AlertPresenter.h"
#include "Common.h"
#include "NavigationStack.h"
#include "ScreenRegistry.h"

ViewController::ViewController(ScreenContext& context, QWidget* parent)
    : QWidget(parent), context_(context), isJP_(context.common().isJpLocale())
{
}

ViewController::~ViewController()
{
    delete bar_.data();
}

AlertPresenter& ViewController::alerts() const
{
    return *context_.platform().alerts;
}

void ViewController::ensureBar()
{
    if (bar_) return;
    bar_ = new QWidget;
    bar_->setObjectName(QStringLiteral("navigationBar"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    leftSlot_ = new QHBoxLayout;
    titleSlot_ = new QHBoxLayout;
    rightSlot_ = new QHBoxLayout;
    titleLabel_ = new QLabel(title_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleSlot_->addWidget(titleLabel_, 1);
    busy_ = new QProgressBar;
    busy_->setObjectName(QStringLiteral("busyIndicator"));
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedWidth(64);
    busy_->setMaximumHeight(10);
    busy_->setVisible(busyCount_ > 0);
    row->addLayout(leftSlot_);
    row->addLayout(titleSlot_, 1);
    row->addWidget(busy_);
    row->addLayout(rightSlot_);
}

QWidget* ViewController::navigationBar()
{
    ensureBar();
    return bar_;
}

void ViewController::setTitle(const QString& title)
{
    title_ = title;
    ensureBar();
    titleLabel_->setText(title);
    setWindowTitle(title);
    emit barChanged();
}

namespace {
QPushButton* barButton(const QString& text, const QString& objectName, std::function<void()> action)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}
}  // namespace

QPushButton* ViewController::setLeftBarButton(const QString& text, const QString& objectName,
                                              std::function<void()> action)
{
    ensureBar();
    while (QLayoutItem* item = leftSlot_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPushButton* button = barButton(text, objectName, std::move(action));
    leftSlot_->addWidget(button);
    emit barChanged();
    return button;
}

QPushButton* ViewController::setRightBarButton(const QString& text, const QString& objectName,
                                               std::function<void()> action)
{
    QPushButton* button = barButton(text, objectName, std::move(action));
    button->setDefault(false);
    addRightBarWidget(button);
    return button;
}

void ViewController::addRightBarWidget(QWidget* widget)
{
    ensureBar();
    rightSlot_->addWidget(widget);
    emit barChanged();
}

void ViewController::setTitleWidget(QWidget* widget)
{
    ensureBar();
    titleLabel_->hide();
    titleSlot_->addWidget(widget, 1);
    emit barChanged();
}

void ViewController::setBackHidden(bool hidden)
{
    backHidden_ = hidden;
    emit barChanged();
}

void ViewController::setNavigationBarHidden(bool hidden)
{
    barHidden_ = hidden;
    emit barChanged();
}

void ViewController::setBusy(bool busy)
{
    busyCount_ = std::max(0, busyCount_ + (busy ? 1 : -1));
    ensureBar();
    busy_->setVisible(busyCount_ > 0);
    if (busyCount_ > 0)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

ViewController* ViewController::makeScreen(const QString& className, const QVariantMap& args) const
{
    return context_.registry().make(className, context_, args);
}

bool ViewController::pushScreen(const QString& className, const QVariantMap& args)
{
    if (!navigation_) return false;
    ViewController* screen = makeScreen(className, args);
    if (!screen) return false;
    navigation_->push(screen);
    return true;
}

void ViewController::goHome()
{
    if (navigation_ && !navigation_->popToClass("MenuViewController")) pushScreen(QStringLiteral("MenuViewController"));
}

bool ViewController::presentModal(const QString& className, const QVariantMap& args,
                                  std::function<void(const QVariant&)> done)
{
    ViewController* screen = makeScreen(className, args);
    return screen && presentModal(screen, std::move(done));
}

bool ViewController::presentModal(ViewController* screen, std::function<void(const QVariant&)> done)
{
    if (!screen) return false;
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("modal"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* stack = new NavigationStack(dialog);
    layout->addWidget(stack);
    const QSize size = window() ? window()->size() : QSize(1000, 720);
    dialog->resize(std::max(560, size.width() * 9 / 10), std::max(420, size.height() * 9 / 10));
    screen->setModalDone(
        done ? std::move(done) : [](const QVariant&) {}, dialog);
    // Escape (the dialog's own reject) hands back nothing.
    QPointer<ViewController> guard(screen);
    QObject::connect(dialog, &QDialog::rejected, screen, [guard] {
        if (guard && guard->isModal()) guard->dismissModal();
    });
    stack->setRoot(screen);
    dialog->open();
    return true;
}

void ViewController::setModalDone(std::function<void(const QVariant&)> done, QWidget* dialog)
{
    modalDone_ = std::move(done);
    modalDialog_ = dialog;
}

void ViewController::dismissModal(const QVariant& result)
{
    auto done = std::move(modalDone_);
    modalDone_ = nullptr;
    QPointer<QWidget> dialog = modalDialog_;
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    if (done) done(result);
}
