#include "Tour.h"

#include <QLineEdit>
#include <QPushButton>

#include "ScreenArguments.h"
#include "SelNoteBookViewController.h"
#include "SignInViewController.h"

void tourAccount(Tour& tour)
{
    // Welcome, then the sign-in screen: empty, with an alert, and waiting for the service.
    if (!tour.showRoot(QStringLiteral("IntroViewController"))) return;
    tour.shot(QStringLiteral("welcome"));

    auto* signIn = qobject_cast<SignInViewController*>(tour.showRoot(QStringLiteral("SignInViewController")));
    if (!signIn) return;
    tour.shot(QStringLiteral("sign-in"));
    signIn->findChild<QLineEdit*>(QStringLiteral("userID"))->setText(QString::fromLatin1(Tour::kUser));
    signIn->findChild<QPushButton*>(QStringLiteral("btnSignIn"))->click();
    tour.shot(QStringLiteral("sign-in-alert"));
    tour.closeDialogs();
    signIn->findChild<QLineEdit*>(QStringLiteral("password"))->setText(QString::fromLatin1(Tour::kPassword));
    signIn->setSigningIn(true);
    tour.shot(QStringLiteral("sign-in-busy"));
    signIn->setSigningIn(false);

    // The notebook chooser with a row checked, and the creation screen over it.
    for (const char* name : {"Clients", "Suppliers", "Trade fair 2026", "Personal"})
        tour.server().addNotebook(Tour::kUser, name);
    NotebookList list;
    list.items = tour.server().notebooks(Tour::kUser);
    auto* chooser = qobject_cast<SelNoteBookViewController*>(tour.push(
        QStringLiteral("SelNoteBookViewController"),
        {{QStringLiteral("noteBookList"), QVariant::fromValue(list)}, {QStringLiteral("hideCancel"), false}}));
    if (chooser) {
        chooser->setSelectedCell(1);
        tour.shot(QStringLiteral("notebook-chooser"));
    }
    if (ViewController* create = tour.push(QStringLiteral("NewNBViewController"))) {
        create->findChild<QLineEdit*>(QStringLiteral("nbName"))->setText(QStringLiteral("Cards 2026"));
        tour.shot(QStringLiteral("notebook-new"));
    }

    // The pages opened in the browser.
    const std::pair<const char*, const char*> pages[] = {
        {"CreateAccountViewController", "page-create-account"},
        {"ForgotPasswordViewController", "page-reset-password"},
        {"HelpViewController", "page-help"},
        {"PremiumViewController", "page-premium"},
    };
    for (const auto& [screen, name] : pages) {
        if (tour.showRoot(QString::fromLatin1(screen))) tour.shot(QString::fromLatin1(name));
    }
}
