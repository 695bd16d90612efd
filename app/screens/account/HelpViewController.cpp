#include "HelpViewController.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "Common.h"

QString HelpViewController::manualFile(bool japanese)
{
    const QString name = japanese ? QStringLiteral("index-ja.html") : QStringLiteral("index-en.html");
    // Beside the program first (bin/../resources/help), then where this build put it.
    QStringList dirs{QCoreApplication::applicationDirPath() + QStringLiteral("/../resources/help")};
#ifdef VANTREL_HELP_DIR
    dirs.append(QStringLiteral(VANTREL_HELP_DIR));
#endif
    for (const QString& dir : dirs) {
        const QFileInfo file(dir + QLatin1Char('/') + name);
        if (file.isFile()) return file.canonicalFilePath();
    }
    return QString();
}

HelpViewController::HelpViewController(ScreenContext& context, const QVariantMap&)
    : PageViewController(context,
                         {"ヘルプ", "Help", "使い方のページをブラウザで開きます。", "The manual opens in your browser.",
                          "キャンセル", "Cancel", "エラー", "Error"},
                         [&context] {
                             const QString file = manualFile(context.common().isJpLocale());
                             return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
                         }())
{
}
