// vantrel-tour OUTDIR [--lang ja|en] [--scale N]: a picture of every screen and state.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>

#include "Tour.h"

int main(int argc, char* argv[])
{
    // The scale factor must be known before the application starts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--scale") == 0) qputenv("QT_SCALE_FACTOR", argv[i + 1]);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrel-tour"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vantrel"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder for the pictures"));
    parser.addOption({QStringLiteral("lang"), QStringLiteral("ja or en (both when absent)"), QStringLiteral("lang")});
    parser.addOption({QStringLiteral("scale"), QStringLiteral("Scale factor (pictures at 1000x720 only)"),
                      QStringLiteral("factor"), QStringLiteral("1")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "usage: vantrel-tour OUTDIR [--lang ja|en] [--scale N]\n");
        return 2;
    }
    const QString out = parser.positionalArguments().first();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "vantrel-tour: cannot make %s\n", qPrintable(out));
        return 1;
    }
    QStringList langs{QStringLiteral("ja"), QStringLiteral("en")};
    if (parser.isSet(QStringLiteral("lang"))) langs = {parser.value(QStringLiteral("lang"))};
    const int scale = std::max(1, parser.value(QStringLiteral("scale")).toInt());
    QList<QSize> sizes{QSize(1000, 720)};
    if (scale == 1) sizes.append(QSize(640, 480));

    int total = 0;
    for (const QString& lang : langs) {
        for (const QSize& size : sizes) {
            for (auto area :
                 {tourShell, tourAccount, tourHome, tourCards, tourPhotos, tourEditor, tourCalendar, tourBulk}) {
                Tour tour(out, lang == QLatin1String("ja"), size, scale);
                area(tour);
                total += tour.shots();
            }
        }
    }
    std::printf("%d pictures in %s\n", total, qPrintable(out));
    return total > 0 ? 0 : 1;
}
