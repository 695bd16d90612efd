#include "PageViewController.h"

#include <QDebug>
#include <QFileInfo>

#include "AlertPresenter.h"
#include "Common.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "NoteServiceConfig.h"
#include "ScreenKeys.h"
#include "UrlOpener.h"
#include "ui_PageViewController.h"

PageViewController::PageViewController(ScreenContext& context, const Texts& texts, const QUrl& url)
    : ViewController(context), ui_(std::make_unique<Ui::PageViewController>()), url_(url),
      failureTitle_(tx(texts.failureTitleJa, texts.failureTitleEn))
{
    ui_->setupUi(this);
    setTitle(tx(texts.titleJa, texts.titleEn));
    setBackHidden(true);
    setRightBarButton(tx(texts.cancelJa, texts.cancelEn), QStringLiteral("btnCancel"), [this] { cancel(); });
    ScreenKeys::onEscape(this, [this] { cancel(); });

    ui_->pageTitle->setText(title());
    ui_->pageText->setText(tx(texts.textJa, texts.textEn));
    ui_->pageAddress->setText(url.isLocalFile() ? url.toLocalFile() : url.toDisplayString());
    ui_->btnOpenInBrowser->setText(tx("ブラウザで開く", "Open in browser"));
    connect(ui_->btnOpenInBrowser, &QPushButton::clicked, this, [this] { openPage(); });
    setStyleSheet(
        QStringLiteral("QLabel#pageTitle { font-size: 22px; font-weight: bold; padding-bottom: 8px; }"
                       "QLabel#pageText { font-size: 15px; }"
                       "QLabel#pageAddress { color: rgb(90, 90, 90); padding: 6px 0 14px 0; }"
                       "QPushButton#btnOpenInBrowser { background: rgb(151, 199, 98); color: white; font-weight: bold;"
                       "  border: 1px solid rgb(112, 156, 66); border-radius: 5px; padding: 8px 22px; }"
                       "QPushButton#btnOpenInBrowser:focus { border: 2px solid rgb(63, 63, 63); }"));
}

PageViewController::~PageViewController() = default;

void PageViewController::viewDidAppear()
{
    ui_->btnOpenInBrowser->setFocus(Qt::OtherFocusReason);
    if (opened_) return;
    opened_ = true;
    openPage();
}

bool PageViewController::openPage()
{
    const QUrl& url = url_;
    const bool readable = url.isValid() && (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isReadable());
    const auto& opener = platform().urls;
    if (readable && opener && opener->openUrl(url)) return true;
    qWarning("Error : cannot open %s", qPrintable(url.toDisplayString()));
    alerts().showAlert(failureTitle_,
                       tx("ページをブラウザで開けませんでした。", "The page could not be opened in the browser.") +
                           QLatin1Char('\n') + ui_->pageAddress->text(),
                       QStringLiteral("OK"));
    return false;
}

void PageViewController::cancel()
{
    if (isModal())
        dismissModal();
    else if (NavigationStack* nav = navigationController())
        nav->pop();
}

QUrl PageViewController::serviceWebUrl(const Common& common, const QString& path)
{
    QString host = QUrl(common.session().config().userStoreUrl).host();
    if (host.isEmpty()) host = QString::fromLatin1(NoteServiceConfig::kDefaultHost);
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(path);
    return url;
}
