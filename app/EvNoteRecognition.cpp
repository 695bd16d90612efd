// A card's recognition request and the company-reading lookup.
#include "EvNote.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Common.h"
#include "Ncaf.h"
#include "Notifications.h"
#include "PixelBlock.h"
#include "RecognitionDrivers.h"

namespace {

std::mutex gDriversMutex;
std::shared_ptr<const RecognitionDrivers> gDrivers;

std::shared_ptr<const RecognitionDrivers> drivers()
{
    std::lock_guard lock(gDriversMutex);
    return gDrivers;
}

// Shift-JIS bytes (CP932) of a text; empty when a character has no code.
std::optional<QByteArray> toCp932(const QString& text)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 4, '\0');
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1)) return std::nullopt;
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

}  // namespace

void EvNote::setRecognitionDrivers(std::shared_ptr<const RecognitionDrivers> d)
{
    const bool lookup = d && d->searchKana;
    {
        std::lock_guard lock(gDriversMutex);
        gDrivers = std::move(d);
    }
    if (lookup) setCompanyReadingLookup([](const QString& name) { return companyReading(name, searchCompanyReading); });
}

QString EvNote::decodeCp932(const QByteArray& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return QString();
    QByteArray in = bytes;
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    QString text;
    char buffer[4096];
    for (int guard = 0; srcLeft > 0 && guard <= bytes.size(); ++guard) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        text += QString::fromUtf8(buffer, qsizetype(dst - buffer));
        if (r != size_t(-1)) break;
        if (errno == E2BIG) continue;
        // a bad or cut sequence: one replacement character, then go on after its first byte
        text += QChar(0xFFFD);
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    return text;
}

void EvNote::setOCRedAlone(bool alone)
{
    if (isOCRed() || isSeqORCed()) return;
    QStringList list = tags().value_or(QStringList());
    list.append(QLatin1String(alone ? kTagScanned : kTagBulkScanned));
    setTags(list);
}

bool EvNote::applyOCRAlone(bool alone, bool again, bool toMemo)
{
    if (!again && (isOCRed() || isSeqORCed())) return false;
    // refusal checked before the photo is read (which may download it)
    return applyOCRToImage(imageAtIndex(0), alone, true, toMemo);
}

bool EvNote::applyOCRToImage(const QImage& image, bool alone, bool again, bool toMemo)
{
    if (!again && (isOCRed() || isSeqORCed())) return false;
    const auto d = drivers();
    QImage photo = image;
    QString text;
    if (d && !photo.isNull()) {
        photo = scaledForRecognition(photo, d->maxSide);
        // the drivers run on a copy of it; the block stays ours
        const std::unique_ptr<unsigned char, void (*)(void*)> block(buildPixelBlock(photo), std::free);
        const bool jp = Common::instance().settings()->value(Common::kOcrLang).toString() == QLatin1String("jp");
        const RecognitionDrivers::Driver& driver = jp ? d->applyNcaf : d->applyNcaf_en;
        const std::string home = d->homePath.toStdString();
        const QString resultPath = d->homePath + QStringLiteral("/tmp/result.txt");
        // one engine run at a time; the result file is read before the next run may write it
        std::lock_guard lock(recognitionMutex());
        if (driver && block) {
            QDir().mkpath(d->homePath + QStringLiteral("/tmp"));
            driver(home, d->bundlePath.toStdString(), block.get(), block.get() + kPixelBlockHeader, photo.width(),
                   photo.height());
            QFile result(resultPath);
            if (result.open(QIODevice::ReadOnly)) text = decodeCp932(result.readAll());
        }
    }
    setOCRedAlone(alone);
    setPropertiesWithOCRResult(text, toMemo);
    emit Notifications::instance().noteDidFinishOCR(weak_from_this().lock());
    return true;
}

QString EvNote::searchCompanyReading(const QString& word)
{
    const auto d = drivers();
    if (!d || !d->searchKana) return QString();
    const auto sjis = toCp932(word);
    if (!sjis || sjis->isEmpty()) return QString();
    std::vector<uint16_t> codes;
    for (qsizetype i = 0; i < sjis->size(); ++i) {
        const uint8_t b = uint8_t(sjis->at(i));
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && i + 1 < sjis->size()) {
            codes.push_back(uint16_t(b << 8 | uint8_t(sjis->at(i + 1))));
            ++i;
        } else {
            codes.push_back(b);
        }
    }
    codes.push_back(0);
    std::vector<uint16_t> reading;
    {
        std::lock_guard lock(recognitionMutex());
        reading = d->searchKana(codes, d->homePath.toStdString(), d->bundlePath.toStdString());
    }
    QByteArray bytes;
    for (uint16_t c : reading) {
        if (c == 0) break;
        if (c > 0xFF) bytes.append(char(c >> 8));
        bytes.append(char(c & 0xFF));
    }
    return bytes.isEmpty() ? QString() : decodeCp932(bytes);
}

QString EvNote::companyReading(const QString& name, const std::function<QString(const QString&)>& lookup)
{
    const QString trimmed = trimBlanks(name);
    if (trimmed.isEmpty()) return QString();
    const qsizetype n = trimmed.size();
    for (qsizetype k = n; k >= 1; --k) {
        const QString reading = lookup(trimmed.left(k));
        if (!reading.isEmpty()) return reading + trimmed.mid(k);
    }
    for (qsizetype i = 1; i < n; ++i) {
        const QString reading = lookup(trimmed.mid(i));
        if (!reading.isEmpty()) return trimmed.left(i) + reading;
    }
    return trimmed;
}
