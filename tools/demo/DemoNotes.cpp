#include "DemoNotes.h"

#include <QDateTime>
#include <QImage>

#include "AppPaths.h"
#include "render/card.h"

namespace {

using vantrel::render::CardStyle;

struct DemoCard {
    CardStyle style;
    uint64_t seed;
    bool recognised;
    bool favourite;
};

// Four recognised cards (one a favourite) and three waiting for recognition.
constexpr DemoCard kCards[] = {
    {CardStyle::Japanese, 3, true, true},
    {CardStyle::Latin, 5, true, false},
    {CardStyle::JapaneseVertical, 7, true, false},
    {CardStyle::Latin, 11, true, false},
    {CardStyle::Japanese, 13, false, false},
    {CardStyle::Latin, 17, false, false},
    {CardStyle::JapaneseVertical, 19, false, false},
};

QImage toImage(const cv::Mat& grey)
{
    return QImage(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8).copy();
}

// The labelled text recognition gives for the card: its fields, and a Japanese name split into
// family and given name as the name dictionaries split it.
QString labelledText(const vantrel::render::Card& card, bool japanese)
{
    QString text;
    for (const auto& [label, value] : card.fields)
        text += QString::fromStdString(label) + u':' + QString::fromStdString(value) + u'\n';
    if (japanese) {
        for (const auto& line : card.pageSpec.lines) {
            if (line.field != "NAME") continue;
            const QStringList parts = QString::fromStdString(line.text).split(QChar(0x3000));
            if (parts.size() == 2) text += QStringLiteral("NAME0:%1\nNAME1:%2\n").arg(parts[0], parts[1]);
        }
    }
    return text;
}

}  // namespace

bool DemoNotes::make(const QString& photoDir, std::vector<Entry>* entries, std::string* error)
{
    AppPaths::setDocumentsDir(photoDir);
    struct Restore {
        ~Restore() { AppPaths::setDocumentsDir(QString()); }
    } restore;

    vantrel::render::FontSet fonts;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    constexpr int64_t kDayMs = 24 * 3600 * 1000;
    entries->clear();
    int index = 0;
    for (const DemoCard& d : kCards) {
        const bool vertical = d.style == CardStyle::JapaneseVertical;
        vantrel::render::Card rendered;
        vantrel::render::Page page;
        if (!vantrel::render::makeCard(d.style, d.seed, vertical ? 960 : 1600, vertical ? 1600 : 960, "", fonts,
                                       &rendered, error) ||
            !vantrel::render::renderPage(rendered.pageSpec, fonts, &page, error))
            return false;

        Entry entry;
        EvNote& card = entry.card;
        if (!card.addImage(toImage(page.image))) {
            *error = "cannot keep a demo card's photo in " + photoDir.toStdString();
            return false;
        }
        if (d.recognised) {
            card.setOCRedAlone(true);
            card.setPropertiesWithOCRResult(labelledText(rendered, d.style != CardStyle::Latin));
        }
        if (d.favourite) card.setTags(card.tags().value_or(QStringList()) << QLatin1String(EvNote::kTagFavorites));
        // one card a day, the newest first
        const int64_t when = now - (index + 1) * kDayMs;
        card.setCreatedDate(QDateTime::fromMSecsSinceEpoch(when, Qt::UTC));
        card.setUpdatedDate(card.createdDate());
        card.fillEDAMNote(entry.note);
        entry.note.__set_created(when);
        entry.note.__set_updated(when);
        entries->push_back(std::move(entry));
        ++index;
    }
    return true;
}

std::vector<edam::Note> DemoNotes::notesOf(const std::vector<Entry>& entries)
{
    std::vector<edam::Note> notes;
    for (const Entry& e : entries)
        notes.push_back(e.note);
    return notes;
}
