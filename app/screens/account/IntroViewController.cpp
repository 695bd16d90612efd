#include "IntroViewController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "UILabelUnderlinedBlack.h"
#include "WelcomeBackground.h"
#include "ui_IntroViewController.h"

namespace {

// A business card with a few lines of text, drawn in the tint.
QPixmap cardMark()
{
    QPixmap pm(132, 84);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(UILabelUnderlinedBlack::tint(), 2));
    p.setBrush(QColor(255, 255, 255, 28));
    p.drawRoundedRect(QRectF(2, 2, 128, 80), 8, 8);
    p.setPen(QPen(UILabelUnderlinedBlack::tint(), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(18, 26, 78, 26);
    p.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(18, 44, 112, 44);
    p.drawLine(18, 56, 96, 56);
    p.drawLine(18, 68, 104, 68);
    return pm;
}

}  // namespace

IntroViewController::IntroViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::IntroViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("ようこそ", "Welcome"));
    setNavigationBarHidden(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);

    ui_->cardMark->setPixmap(cardMark());
    ui_->tagline->setText(tx("名刺を写真から読み取り、ノートとしてアカウントに保存します。",
                             "Read business cards from photos and keep them as notes in your account."));
    ui_->hint->setText(
        tx("クリックするか Return キーを押すと、サインインに進みます", "Click anywhere or press Return to sign in"));
    setStyleSheet(QStringLiteral("QLabel { color: white; }"
                                 "QLabel#appName { font-size: 40px; font-weight: bold; }"
                                 "QLabel#tagline { font-size: 16px; color: rgba(255, 255, 255, 215); }"
                                 "QLabel#hint { font-size: 14px; color: rgb(172, 226, 106); padding-bottom: 24px; }"));
}

IntroViewController::~IntroViewController() = default;

void IntroViewController::viewDidAppear()
{
    setFocus(Qt::OtherFocusReason);
}

void IntroViewController::tapToSignIn()
{
    pushScreen(QStringLiteral("SignInViewController"));
}

void IntroViewController::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        tapToSignIn();
        return;
    }
    ViewController::mouseReleaseEvent(event);
}

void IntroViewController::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        tapToSignIn();
        return;
    default:
        ViewController::keyPressEvent(event);
    }
}

void IntroViewController::paintEvent(QPaintEvent*)
{
    WelcomeBackground::paint(this);
}
