#include "SignInViewController.h"

#include <QDebug>

#include <thrift/Thrift.h>

#include "AlertPresenter.h"
#include "AppDelegate.h"
#include "Common.h"
#include "DaoAccount.h"
#include "Evernote.h"
#include "ScreenArguments.h"
#include "SecretStore.h"
#include "UILabelUnderlinedBlack.h"
#include "WelcomeBackground.h"
#include "ui_SignInViewController.h"

namespace {

// What follows an accepted sign-in, decided off the GUI thread.
struct AfterSignIn {
    enum Step { Home, NotebookMissing, Chooser, ListingFailed, Stay };
    bool passwordSaved = false;
    Step step = Stay;
    NotebookList notebooks;
};

AfterSignIn::Step listNotebooks(Common& common, NotebookList& out)
{
    Evernote& session = common.session();
    try {
        auto list = session.listNotebooks();
        if (!list) return AfterSignIn::Stay;
        out.items = std::move(*list);
        return AfterSignIn::Chooser;
    } catch (const edam::EDAMUserException& e) {
        qInfo("接続エラー");
        if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) session.logout();
    } catch (const edam::EDAMNotFoundException&) {
        qInfo("EDAMNotFoundException");
    } catch (...) {
        qInfo("接続エラー");
    }
    return AfterSignIn::ListingFailed;
}

}  // namespace

SignInViewController::SignInViewController(ScreenContext& context, const QVariantMap& args)
    : ViewController(context), ui_(std::make_unique<Ui::SignInViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("サインイン", "Sign in"));
    setNavigationBarHidden(true);

    ui_->heading->setText(tx("Evernoteにサインイン", "Sign in to Evernote"));
    ui_->userIDLabel->setText(tx("ユーザー名(&U)", "&User name"));
    ui_->passwordLabel->setText(tx("パスワード(&P)", "&Password"));
    ui_->btnSignIn->setText(tx("サインイン", "Sign in"));
    ui_->txtCreateAccount2->setText(tx("Evernoteアカウントを作成", "Create Evernote account"));
    ui_->txtForgetPassword2->setText(tx("パスワードを忘れたら？", "Forgot your password？"));

    // Plain ASCII input; the password masked, never suggested or remembered.
    for (QLineEdit* field : {ui_->userID, ui_->password}) {
        field->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
        field->setClearButtonEnabled(false);
    }
    ui_->password->setEchoMode(QLineEdit::Password);
    ui_->password->setInputMethodHints(ui_->password->inputMethodHints() | Qt::ImhSensitiveData | Qt::ImhHiddenText);
    ui_->signInBusy->setVisible(false);
    ui_->signInBusy->setMaximumHeight(6);

    ui_->userID->setText(args.value(QStringLiteral("userName")).toString());

    connect(ui_->btnSignIn, &QPushButton::clicked, this, [this] { signIn(); });
    connect(ui_->userID, &QLineEdit::returnPressed, this, [this] {
        if (ui_->password->text().isEmpty())
            ui_->password->setFocus(Qt::TabFocusReason);
        else
            signIn();
    });
    connect(ui_->password, &QLineEdit::returnPressed, this, [this] { signIn(); });
    connect(ui_->txtCreateAccount2, &UILabelUnderlinedBlack::clicked, this, [this] { tapToCreateAccount(); });
    connect(ui_->txtForgetPassword2, &UILabelUnderlinedBlack::clicked, this, [this] { tapToForgotPassword(); });

    setStyleSheet(QStringLiteral(
        "QLabel { color: white; }"
        "QLabel#heading { font-size: 22px; font-weight: bold; padding-bottom: 10px; }"
        "QLineEdit { background: white; color: black; border: 1px solid rgb(112, 156, 66); border-radius: 4px;"
        "  padding: 6px; font-size: 15px; }"
        "QLineEdit:focus { border: 2px solid rgb(172, 226, 106); }"
        "QPushButton#btnSignIn { background: rgb(151, 199, 98); color: white; font-weight: bold; font-size: 15px;"
        "  border: 1px solid rgb(112, 156, 66); border-radius: 5px; padding: 8px; margin-top: 6px; }"
        "QPushButton#btnSignIn:hover { background: rgb(163, 211, 110); }"
        "QPushButton#btnSignIn:focus { border: 2px solid white; }"
        "QPushButton#btnSignIn:disabled { background: rgb(96, 112, 88); color: rgba(255, 255, 255, 140); }"
        "QProgressBar#signInBusy { border: none; background: rgba(255, 255, 255, 40); }"
        "QProgressBar#signInBusy::chunk { background: rgb(172, 226, 106); }"
        "UILabelUnderlinedBlack { color: rgb(172, 226, 106); font-size: 17px; margin-top: 6px; }"));
}

SignInViewController::~SignInViewController() = default;

void SignInViewController::viewDidAppear()
{
    if (ui_->userID->text().isEmpty())
        ui_->userID->setFocus(Qt::OtherFocusReason);
    else
        ui_->password->setFocus(Qt::OtherFocusReason);
}

void SignInViewController::paintEvent(QPaintEvent*)
{
    WelcomeBackground::paint(this);
}

void SignInViewController::setSigningIn(bool on)
{
    signingIn_ = on;
    ui_->signInBusy->setVisible(on);
    ui_->btnSignIn->setEnabled(!on);
    if (on)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SignInViewController::showAlert(const char* jaTitle, const char* enTitle, const char* jaMessage,
                                     const char* enMessage)
{
    alerts().showAlert(tx(jaTitle, enTitle), tx(jaMessage, enMessage), QStringLiteral("OK"));
}

void SignInViewController::signIn()
{
    if (signingIn_) return;
    if (!common().isNetworkAvailable()) {
        showAlert("接続エラー", "Network error", "ネットワークに接続されていません", "Network is not available");
        return;
    }
    const QString user = ui_->userID->text();
    const QString password = ui_->password->text();
    if (user.isEmpty() || password.isEmpty()) {
        showAlert("ログインエラー", "Login error", "Evernoteのユーザー名とパスワードを入力してください",
                  "Please enter Evernote user name and password");
        return;
    }
    AppDelegate* delegate = context().delegate();
    if (!delegate) return;

    // The pair is checked on its own; the session's account changes only once it is accepted.
    setSigningIn(true);
    runService([delegate, user, password] { return delegate->checkSignIn(user, password); },
               [this, user, password](ServiceOutcome<bool> outcome) {
                   if (!outcome.ok()) {
                       setSigningIn(false);
                       showSignInFailure(outcome.error);
                       return;
                   }
                   if (!outcome.value.value_or(false)) {
                       setSigningIn(false);
                       ui_->password->clear();
                       ui_->password->setFocus(Qt::OtherFocusReason);
                       showAlert("ログインエラー", "Login error", "ユーザー名またはパスワードが異なります",
                                 "Wrong user name or password");
                       return;
                   }
                   accepted(user, password);
               });
}

void SignInViewController::showSignInFailure(std::exception_ptr error)
{
    qInfo("接続エラー");
    try {
        std::rethrow_exception(error);
    } catch (const apache::thrift::TException&) {
        showAlert("接続エラー", "Error", "ネットワーク接続に失敗しました。", "Network error");
    } catch (...) {
        showAlert("エラー", "Error", "ログインに失敗しました。", "Failed to login");
    }
}

void SignInViewController::storeAccount(const QString& user)
{
    // One account row, holding the user name only.
    DaoAccount dao;
    const QList<Account> rows = dao.accounts();
    if (rows.isEmpty()) {
        Account account;
        account.user = user;
        dao.add(account);
        return;
    }
    if (rows.first().user != user) {
        qInfo("Logined with different user");
        context().delegate()->clearUserData();
        auto defaults = common().settings();
        defaults->setValue(QString::fromLatin1(Common::kNotebookName), QString());
        defaults->sync();
    }
    Account account = rows.first();
    account.user = user;
    account.password.clear();
    dao.update(account);
}

void SignInViewController::accepted(const QString& user, const QString& password)
{
    AppDelegate* delegate = context().delegate();
    delegate->setUser(user);
    delegate->setPassword(password);
    storeAccount(user);

    const QString notebook = common().settings()->value(QString::fromLatin1(Common::kNotebookName)).toString();
    const auto secrets = platform().secrets;
    Common& state = common();
    runService(
        [secrets, user, password, notebook, &state] {
            AfterSignIn after;
            after.passwordSaved = secrets && secrets->writeSecret(user, password);
            if (!notebook.isEmpty())
                after.step = state.isNotebookExist(notebook) ? AfterSignIn::Home : AfterSignIn::NotebookMissing;
            else
                after.step = listNotebooks(state, after.notebooks);
            return after;
        },
        [this](ServiceOutcome<AfterSignIn> outcome) {
            setSigningIn(false);
            const AfterSignIn after = outcome.value.value_or(AfterSignIn{});
            if (!after.passwordSaved)
                showAlert("エラー", "Error",
                          "パスワードを保存できませんでした。次回の起動時にもう一度入力してください。",
                          "The password could not be saved; you will be asked again at the next start.");
            switch (after.step) {
            case AfterSignIn::Home:
                common().syncEvernote();
                pushScreen(QStringLiteral("MenuViewController"));
                break;
            case AfterSignIn::NotebookMissing:
                qInfo("エラー");
                showAlert("エラー", "Error", "設定済みのノートブックが存在しません。",
                          "Specified notebook was not found");
                break;
            case AfterSignIn::ListingFailed:
                showAlert("エラー", "Error", "ネットワーク接続に失敗しました。", "Network error");
                break;
            case AfterSignIn::Chooser:
                pushScreen(QStringLiteral("SelNoteBookViewController"),
                           {{QStringLiteral("noteBookList"), QVariant::fromValue(after.notebooks)},
                            {QStringLiteral("hideCancel"), false}});
                break;
            case AfterSignIn::Stay:
                break;
            }
        });
}

void SignInViewController::tapToCreateAccount()
{
    pushScreen(QStringLiteral("CreateAccountViewController"));
}

void SignInViewController::tapToForgotPassword()
{
    pushScreen(QStringLiteral("ForgotPasswordViewController"));
}
