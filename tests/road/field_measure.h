// Scoring of result files against card field values, and one card photo through the drivers:
// shared by the road test and the unseen-card test.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

struct NcafEngine;

namespace vantrel::road {

// Result-file labels (without the colon) and their category values.
extern const char *const kCategories[10];
extern const unsigned kCategoryValues[10];

// Spaces removed, full- and half-width forms unified.
std::u32string normalised(const QString &text);

// The form in which a field is compared: numbers by their digits, vertical house numbers as digits.
std::u32string comparable(const std::string &category, const QString &text);

size_t edits(const std::u32string &a, const std::u32string &b);

struct Score {
    int fields = 0;
    int exact = 0;
    long chars = 0;
    long right = 0;  // truth characters less the edits of the closest value
    void add(const Score &o)
    {
        fields += o.fields;
        exact += o.exact;
        chars += o.chars;
        right += o.right;
    }
    double exactShare() const { return fields ? 100.0 * exact / fields : 0.0; }
    double charShare() const { return chars ? 100.0 * static_cast<double>(right) / static_cast<double>(chars) : 0.0; }
};

// Labelled values of a result file, by label without the colon.
std::map<std::string, std::vector<QString>> labelled(const QString &text);

// One truth field against the result's values of its category: each value alone and all of
// them joined in order (a field may come in parts).
Score score(const std::string &category, const std::string &truthText, const std::vector<QString> &values);

// Prints a missed field: a header line "MISS GROUP STYLE card N face F (VARIANT)" before the
// card's first miss (*missed turns true), then the field, its truth and every value read.
void printMiss(bool *missed, const char *group, const char *style, int card, const std::string &face,
               const std::string &variant, const std::string &field, const std::string &truth,
               const std::vector<QString> &values);

// The result file of one card photo through the chosen driver (or through `engine`'s calls).
QString recognise(const cv::Mat &page, bool japanese, const QByteArray &home, const NcafEngine *engine = nullptr);

}  // namespace vantrel::road
