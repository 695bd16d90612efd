#include "PremiumViewController.h"

PremiumViewController::PremiumViewController(ScreenContext& context, const QVariantMap&)
    : PageViewController(context,
                         {"プレミアム会員", "Go Premium", "プレミアム会員のご案内はブラウザで開きます。",
                          "The premium membership page opens in your browser.", "キャンセル", "キャンセル", "エラー",
                          "Error"},
                         serviceWebUrl(context.common(), QStringLiteral("/intl/jp/premium/")))
{
}
