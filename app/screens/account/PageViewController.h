#pragma once

#include <QUrl>

#include <memory>

#include "ViewController.h"

namespace Ui {
class PageViewController;
}

// A page opened in the user's browser: its title, a short text, the address, an "Open in
// browser" button and Cancel. The page opens when the screen is first shown; a failure to
// open it is told in an alert and the screen stays.
class PageViewController : public ViewController {
    Q_OBJECT
public:
    // Japanese and English texts.
    struct Texts {
        const char* titleJa;
        const char* titleEn;
        const char* textJa;
        const char* textEn;
        const char* cancelJa;
        const char* cancelEn;
        const char* failureTitleJa;
        const char* failureTitleEn;
    };

    PageViewController(ScreenContext& context, const Texts& texts, const QUrl& url);
    ~PageViewController() override;

    void viewDidAppear() override;
    // Hands the page to the browser; false (after the alert) when it could not be opened.
    bool openPage();
    void cancel();
    QUrl url() const { return url_; }

    // A page of the note service's web site, over https on the host the session talks to.
    static QUrl serviceWebUrl(const Common& common, const QString& path);

private:
    std::unique_ptr<Ui::PageViewController> ui_;
    QUrl url_;
    QString failureTitle_;
    bool opened_ = false;
};
