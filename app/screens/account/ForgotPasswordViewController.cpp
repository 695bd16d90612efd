#include "ForgotPasswordViewController.h"

ForgotPasswordViewController::ForgotPasswordViewController(ScreenContext& context, const QVariantMap&)
    : PageViewController(
          context,
          {"パスワードリセット", "Reset password",
           "パスワードの再設定はブラウザで行います。新しいパスワードを決めたら、この画面を閉じてサインインしてください。",
           "Passwords are reset in your browser. Once you have a new one, close this screen and sign in.", "キャンセル",
           "Cancel", "エラー", "Error"},
          serviceWebUrl(context.common(), QStringLiteral("/RForgotPassword.action")))
{
}
