#include "CreateAccountViewController.h"

CreateAccountViewController::CreateAccountViewController(ScreenContext& context, const QVariantMap&)
    : PageViewController(
          context,
          {"アカウントを作成する", "Create account",
           "Evernoteのアカウントはブラウザで作成します。作成したら、この画面を閉じてサインインしてください。",
           "Evernote accounts are created in your browser. Once yours is made, close this screen and sign in.",
           "キャンセル", "Cancel", "", "Error"},
          serviceWebUrl(context.common(), QStringLiteral("/Registration.action")))
{
}
