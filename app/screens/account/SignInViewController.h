#pragma once

#include <QVariantMap>

#include <exception>
#include <memory>

#include "ViewController.h"

namespace Ui {
class SignInViewController;
}

// Sign-in to the note service: the typed pair is checked off the GUI thread; only an accepted
// pair becomes the session's account, its user name the stored row and its password the
// secret store's entry. Then home, or the notebook chooser when no notebook is chosen.
// Arguments: "userName" fills the user field.
class SignInViewController : public ViewController {
    Q_OBJECT
public:
    SignInViewController(ScreenContext& context, const QVariantMap& args = {});
    ~SignInViewController() override;

    void viewDidAppear() override;

    void signIn();
    void tapToCreateAccount();
    void tapToForgotPassword();

    // The waiting state while a sign-in runs: indicator shown, sign-in button disabled.
    void setSigningIn(bool on);
    bool signingIn() const { return signingIn_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void accepted(const QString& user, const QString& password);
    void storeAccount(const QString& user);
    void showSignInFailure(std::exception_ptr error);
    void showAlert(const char* jaTitle, const char* enTitle, const char* jaMessage, const char* enMessage);

    std::unique_ptr<Ui::SignInViewController> ui_;
    bool signingIn_ = false;
};
