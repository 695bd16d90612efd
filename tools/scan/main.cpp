// vantrel-scan [--lang jp|en] IMAGE...: recognises each card photo and prints its
// result lines in UTF-8 after a line "# FILE". Exit 1 when any file failed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

#include "EvNote.h"
#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vantrel-scan [--lang jp|en] IMAGE...\n");
    return 2;
}

bool scan(const QString &file, bool japanese, const QByteArray &home, const QByteArray &bundle)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    QImage photo = reader.read();
    if (photo.isNull()) {
        std::fprintf(stderr, "vantrel-scan: cannot read image %s: %s\n", qPrintable(file),
                     qPrintable(reader.errorString()));
        return false;
    }
    photo = scaledForRecognition(photo);
    unsigned char *block = buildPixelBlock(photo);
    if (block == nullptr) {
        std::fprintf(stderr, "vantrel-scan: out of memory for %s\n", qPrintable(file));
        return false;
    }
    QByteArray text;
    {
        std::lock_guard<std::recursive_mutex> lock(recognitionMutex());
        // Another scanner with the same data directory writes the same result file: one run
        // and its read at a time across processes too.
        const int fileLock = ::open((home + "/tmp/result.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fileLock >= 0) ::flock(fileLock, LOCK_EX);
        auto driver = japanese ? applyNcaf : applyNcaf_en;
        // The driver's console lines go to stderr; stdout carries the result only.
        std::fflush(stdout);
        driver(const_cast<char *>(home.constData()), const_cast<char *>(bundle.constData()), block,
               block + kPixelBlockHeader, photo.width(), photo.height());
        QFile result(QString::fromUtf8(home) + "/tmp/result.txt");
        if (result.open(QIODevice::ReadOnly)) text = result.readAll();
        if (fileLock >= 0) ::close(fileLock);
    }
    std::printf("# %s\n%s", qPrintable(file), EvNote::decodeCp932(text).toUtf8().constData());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vantrel");
    bool japanese = true;
    QStringList files;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--lang" && i + 1 < args.size()) {
            const QString lang = args[++i];
            if (lang != "jp" && lang != "en") return usage();
            japanese = lang == "jp";
        } else if (args[i].startsWith("--")) {
            return usage();
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty()) return usage();
    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(home + "/tmp");
    const QByteArray homeBytes = home.toUtf8();
    const QByteArray bundle = QByteArray(ncafResourceDir());
    bool failed = false;
    for (const QString &file : files) failed |= !scan(file, japanese, homeBytes, bundle);
    return failed ? 1 : 0;
}
