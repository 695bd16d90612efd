#include "field_measure.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "EvNote.h"
#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PixelBlock.h"

namespace vantrel::road {

const char *const kCategories[10] = {"TEL",     "FAX",  "E-MAIL",  "URL",        "ZIPCODE",
                                     "ADDRESS", "NAME", "COMPANY", "DEPARTMENT", "TITLE"};

const unsigned kCategoryValues[10] = {1, 128, 2, 4, 16, 8, 32, 64, 256, 512};

std::u32string normalised(const QString &text)
{
    std::u32string out;
    for (char32_t c : text.normalized(QString::NormalizationForm_KC).toUcs4())
        if (c != U' ' && c != U'\u3000' && c != U'\t') out.push_back(c);
    return out;
}

// Numbers are compared by their digits (and a leading plus), as the card's field gives them.
// A vertical card prints the house numbers of its address in kanji numerals joined by long
// marks: an address compares them as digits and hyphens, on both sides.
std::u32string comparable(const std::string &category, const QString &text)
{
    std::u32string s = normalised(text);
    if (category == "ADDRESS") {
        static const std::u32string kKanjiDigits = U"〇一二三四五六七八九";
        for (char32_t &c : s) {
            const size_t digit = kKanjiDigits.find(c);
            if (digit != std::u32string::npos)
                c = U'0' + static_cast<char32_t>(digit);
            else if (c == U'ー')
                c = U'-';
        }
        return s;
    }
    if (category != "TEL" && category != "FAX" && category != "ZIPCODE") return s;
    std::u32string digits;
    for (char32_t c : s)
        if ((c >= U'0' && c <= U'9') || c == U'+') digits.push_back(c);
    return digits;
}

size_t edits(const std::u32string &a, const std::u32string &b)
{
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::map<std::string, std::vector<QString>> labelled(const QString &text)
{
    std::map<std::string, std::vector<QString>> out;
    for (const QString &line : text.split('\n')) {
        for (const char *c : kCategories) {
            const QString label = QString::fromLatin1(c) + ':';
            if (line.startsWith(label)) {
                out[c].push_back(line.mid(label.size()));
                break;
            }
        }
    }
    return out;
}

Score score(const std::string &category, const std::string &truthText, const std::vector<QString> &values)
{
    const std::u32string truth = comparable(category, QString::fromStdString(truthText));
    Score s;
    if (truth.empty()) return s;
    s.fields = 1;
    s.chars = static_cast<long>(truth.size());
    std::vector<std::u32string> candidates;
    QString joined;
    for (const QString &v : values) {
        candidates.push_back(comparable(category, v));
        joined += v;
    }
    candidates.push_back(comparable(category, joined));
    size_t best = truth.size();
    for (const std::u32string &c : candidates) {
        if (c == truth) s.exact = 1;
        best = std::min(best, edits(c, truth));
    }
    s.right = static_cast<long>(truth.size() - best);
    return s;
}

namespace {

QByteArray resultBytes(const QString &path)
{
    QFile result(path);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

// VANTREL_KERNEL_CHECK=1: the card is read again at every kernel level the processor runs
// (VANTREL_KERNELS, which the driver reads); each result file must equal the default run's.
void checkKernelLevels(bool japanese, const QByteArray &home, const QByteArray &bundle, const QImage &photo,
                       const QByteArray &expected)
{
    const struct {
        const char *name;
        bool runs;
    } levels[] = {
        {"scalar", true}, {"sse2", __builtin_cpu_supports("sse2") != 0}, {"avx2", __builtin_cpu_supports("avx2") != 0}};
    const QString resultPath = QString::fromUtf8(home) + "/tmp/result.txt";
    for (const auto &level : levels) {
        if (!level.runs) continue;
        unsigned char *block = buildPixelBlock(photo);  // the driver frees it
        ASSERT_NE(block, nullptr);
        QFile::remove(resultPath);
        setenv("VANTREL_KERNELS", level.name, 1);
        (japanese ? applyNcaf : applyNcaf_en)(const_cast<char *>(home.constData()),
                                              const_cast<char *>(bundle.constData()), block, block + kPixelBlockHeader,
                                              photo.width(), photo.height());
        unsetenv("VANTREL_KERNELS");
        const QByteArray got = resultBytes(resultPath);
        EXPECT_TRUE(got == expected) << "result file at kernel level " << level.name << ":\n"
                                     << got.toStdString() << "\ndefault level:\n"
                                     << expected.toStdString();
    }
}

}  // namespace

void printMiss(bool *missed, const char *group, const char *style, int card, const std::string &face,
               const std::string &variant, const std::string &field, const std::string &truth,
               const std::vector<QString> &values)
{
    if (!*missed) std::printf("MISS %s %s card %d face %s (%s)\n", group, style, card, face.c_str(), variant.c_str());
    *missed = true;
    std::printf("  %-10s truth [%s] got", field.c_str(), truth.c_str());
    for (const QString &v : values)
        std::printf(" [%s]", v.toUtf8().constData());
    std::printf("\n");
}

QString recognise(const cv::Mat &page, bool japanese, const QByteArray &home, const NcafEngine *engine)
{
    QImage grey(page.data, page.cols, page.rows, static_cast<qsizetype>(page.step), QImage::Format_Grayscale8);
    const QImage photo = scaledForRecognition(grey.copy());
    unsigned char *block = buildPixelBlock(photo);
    if (block == nullptr) return {};
    const QByteArray bundle(ncafResourceDir());
    const QString resultPath = QString::fromUtf8(home) + "/tmp/result.txt";
    QFile::remove(resultPath);  // no earlier card's result when the driver writes none
    if (engine != nullptr) {
        runNcaf(*engine, home.constData(), bundle.constData(), block, block + kPixelBlockHeader, photo.width(),
                photo.height(), japanese);
    } else {
        (japanese ? applyNcaf : applyNcaf_en)(const_cast<char *>(home.constData()),
                                              const_cast<char *>(bundle.constData()), block, block + kPixelBlockHeader,
                                              photo.width(), photo.height());
    }
    const QByteArray bytes = resultBytes(resultPath);
    if (std::getenv("VANTREL_KERNEL_CHECK") != nullptr) checkKernelLevels(japanese, home, bundle, photo, bytes);
    return EvNote::decodeCp932(bytes);
}

}  // namespace vantrel::road
