// vantrel-scan: recognises card photos and prints, for each, a line "# FILE", the fields
// found (UTF-8) and one outcome line "=> ..."; the exit status is the worst outcome.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "EvNote.h"
#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"

namespace {

// Exit codes; a file's outcome has one of them and the run exits with the highest.
enum Code { kRead = 0, kNoText = 1, kUsage = 2, kDamagedImage = 3, kFileProblem = 4, kEngineFailure = 5 };

// The page sides the engine's string detection takes.
constexpr int kMinSide = 64;
constexpr int kMaxSide = 1920;

const char kUsageLine[] = "usage: vantrel-scan [--lang jp|en] [--verbose] [--] IMAGE...\n";

void printHelp()
{
    std::printf("%s", kUsageLine);
    std::printf("Recognises each business-card photo and prints, for each one in turn, a line \"# IMAGE\",\n"
                "the fields found (labelled lines such as \"TEL:\" and \"COMPANY:\", in UTF-8) and one\n"
                "outcome line \"=> ...\". A photo that fails does not stop the photos after it.\n"
                "\n"
                "Options:\n"
                "  --lang jp|en   recognition language: jp (default) reads Japanese cards and adds the\n"
                "                 readings of names; en reads Latin-script cards\n"
                "  --verbose      print the recognition drivers' trace on standard error\n"
                "  -h, --help     print this help and exit\n"
                "  --             end of options: every later argument is a file name\n"
                "\n"
                "Outcome lines, with the exit status of each (a run exits with the highest of its photos'):\n"
                "  0  => read                     fields were found\n"
                "  1  => no text found            the photo was read; the engine found no field in it\n"
                "  3  => damaged image: ...       not an image, or its data is cut short or corrupt\n"
                "  4  => file problem: ...        the photo cannot be opened (missing, a directory, a name\n"
                "                                 too long, no permission), or the result file cannot\n"
                "                                 be written\n"
                "  5  => engine failure: ...      the engine refused the page (it reads sides of 64 to\n"
                "                                 1920 pixels) or one of its calls failed\n"
                "  5  => dictionary failure: ...  a dictionary is missing, unreadable or damaged\n"
                "  2  a wrong command line (no outcome lines)\n"
                "\n"
                "Environment:\n"
                "  VANTREL_RESOURCE_DIR  folder of the recognition and word dictionaries, each checked\n"
                "                        before use (now %s)\n"
                "  XDG_DATA_HOME         data folder (default ~/.local/share); each photo's run writes\n"
                "                        vantrel/tmp/result.txt there\n",
                ncafResourceDir());
}

int usageError(const char *what, const char *argument)
{
    std::fprintf(stderr, "vantrel-scan: %s%s\n%sTry 'vantrel-scan --help' for more.\n", what, argument, kUsageLine);
    return kUsage;
}

struct Result {
    Code code = kRead;
    std::string outcome;  // the outcome line without "=> "
    QByteArray fields;    // the result file's lines (CP932), printed for every run that wrote them
};

Result outcome(Code code, const std::string &word, const std::string &detail = {})
{
    return {code, detail.empty() ? word : word + ": " + detail, {}};
}

// Warnings that the image plugins give while a photo is decoded (libjpeg's "Corrupt JPEG data",
// "Premature end of JPEG file"): the decoder's own report that the data is damaged.
QStringList *decoderWarnings = nullptr;
QtMessageHandler defaultHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (decoderWarnings != nullptr && (type == QtWarningMsg || type == QtCriticalMsg)) {
        decoderWarnings->append(text);
        return;
    }
    // the drivers' trace (only when enabled) as its own lines
    if (context.category != nullptr && std::strcmp(context.category, lcNcafTrace().categoryName()) == 0) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    defaultHandler(type, context, text);
}

// The photo of a file named as the file system spells it, or why there is none.
Result readPhoto(const char *name, QImage *photo)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return outcome(kFileProblem, "file problem", std::strerror(errno));
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return outcome(kFileProblem, "file problem", std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return outcome(kFileProblem, "file problem",
                       S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return outcome(kFileProblem, "file problem", file.errorString().toStdString());
    }
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QStringList warnings;
    decoderWarnings = &warnings;
    *photo = reader.read();
    decoderWarnings = nullptr;
    if (photo->isNull()) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            return outcome(kDamagedImage, "damaged image", "not an image format that can be read");
        QString why = reader.errorString();
        if (!warnings.isEmpty()) why += " (" + warnings.first() + ")";
        return outcome(kDamagedImage, "damaged image", why.toStdString());
    }
    // A cut-short or corrupt photo decodes into partly grey pixels with only a warning.
    if (!warnings.isEmpty()) return outcome(kDamagedImage, "damaged image", warnings.first().toStdString());
    return {};
}

Result recognise(const QImage &original, bool japanese, const QByteArray &home, const QByteArray &bundle)
{
    const QImage photo = scaledForRecognition(original);
    unsigned char *block = buildPixelBlock(photo);
    if (block == nullptr) return outcome(kEngineFailure, "engine failure", "out of memory");
    Result r;
    std::lock_guard<std::recursive_mutex> lock(recognitionMutex());
    // Another scanner with the same data directory writes the same result file: one run
    // and its read at a time across processes too.
    const int fileLock = ::open((home + "/tmp/result.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fileLock >= 0) ::flock(fileLock, LOCK_EX);
    const NcafOutcome run = runNcaf(ncafEngine(), home.constData(), bundle.constData(), block,
                                    block + kPixelBlockHeader, photo.width(), photo.height(), japanese);
    if (run.kind != NcafOutcome::ResultFileFailure) {
        QFile result(QString::fromLocal8Bit(home) + "/tmp/result.txt");
        if (result.open(QIODevice::ReadOnly)) {
            r.fields = result.readAll();
            // a run that failed in the middle of a line
            if (!r.fields.isEmpty() && !r.fields.endsWith('\n')) r.fields += '\n';
        } else
            r = outcome(kFileProblem, "file problem", "cannot read " + result.fileName().toStdString());
    }
    if (fileLock >= 0) ::close(fileLock);
    if (r.code != kRead) return r;

    switch (run.kind) {
    case NcafOutcome::Read:
        r.outcome = "read";
        break;
    case NcafOutcome::NoText:
        r.code = kNoText;
        r.outcome = "no text found";
        break;
    case NcafOutcome::ResultFileFailure:
        r.code = kFileProblem;
        r.outcome = "file problem: " + run.detail;
        break;
    case NcafOutcome::DictionaryFailure:
        r.code = kEngineFailure;
        r.outcome = "dictionary failure: " + run.detail;
        break;
    case NcafOutcome::EngineFailure: {
        r.code = kEngineFailure;
        r.outcome = "engine failure: " + run.detail;
        const auto size = [](const QImage &i) { return std::to_string(i.width()) + "x" + std::to_string(i.height()); };
        const int w = photo.width(), h = photo.height();
        if (w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide)
            r.outcome += " (a page of " + size(photo) +
                         (photo.size() != original.size() ? " from a " + size(original) + " photo" : "") +
                         "; sides of " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                         " pixels are read)";
        break;
    }
    }
    return r;
}

Result scan(const char *name, bool japanese, const QByteArray &home, const QByteArray &bundle)
{
    QImage photo;
    const Result read = readPhoto(name, &photo);
    if (read.code != kRead) return read;
    return recognise(photo, japanese, home, bundle);
}

}  // namespace

int main(int argc, char **argv)
{
    // File names as the file system spells them: the raw arguments, not decoded text.
    const std::vector<const char *> args(argv, argv + argc);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vantrel");
    defaultHandler = qInstallMessageHandler(handleMessage);

    bool japanese = true;
    bool verbose = false;
    std::vector<const char *> files;
    bool options = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const char *a = args[i];
        if (!options || a[0] != '-' || a[1] == '\0') {
            files.push_back(a);
        } else if (std::strcmp(a, "--") == 0) {
            options = false;
        } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
            printHelp();
            return 0;
        } else if (std::strcmp(a, "--verbose") == 0) {
            verbose = true;
        } else if (std::strcmp(a, "--lang") == 0 || std::strncmp(a, "--lang=", 7) == 0) {
            const char *lang = a[6] == '=' ? a + 7 : (i + 1 < args.size() ? args[++i] : nullptr);
            if (lang == nullptr) return usageError("--lang needs jp or en", "");
            if (std::strcmp(lang, "jp") != 0 && std::strcmp(lang, "en") != 0)
                return usageError("unknown language for --lang: ", lang);
            japanese = std::strcmp(lang, "jp") == 0;
        } else {
            return usageError("unknown option ", a);
        }
    }
    if (files.empty()) return usageError("no image named", "");
    if (verbose) QLoggingCategory::setFilterRules(QStringLiteral("vantrel.recognition.trace.debug=true"));

    const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(home + "/tmp");
    const QByteArray homeBytes = QFile::encodeName(home);
    const QByteArray bundle = QByteArray(ncafResourceDir());
    int worst = kRead;
    for (const char *file : files) {
        const Result r = scan(file, japanese, homeBytes, bundle);
        std::printf("# %s\n%s=> %s\n", file, EvNote::decodeCp932(r.fields).toUtf8().constData(), r.outcome.c_str());
        std::fflush(stdout);
        if (r.code != kRead && r.code != kNoText)
            std::fprintf(stderr, "vantrel-scan: %s: %s\n", file, r.outcome.c_str());
        if (r.code > worst) worst = r.code;
    }
    return worst;
}
