#include "CardPhotoNotes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <chrono>

#include "CardNotes.h"
#include "RecognitionDrivers.h"
#include "render/card.h"
#include "render/page.h"

QByteArray renderedCardPng(bool latin, uint64_t seed, int width, int height)
{
    using vantrel::render::CardStyle;
    vantrel::render::FontSet fonts;
    vantrel::render::Card card;
    vantrel::render::Page page;
    std::string error;
    if (!vantrel::render::makeCard(latin ? CardStyle::Latin : CardStyle::Japanese, seed, width, height, "", fonts,
                                   &card, &error) ||
        !vantrel::render::renderPage(card.pageSpec, fonts, &page, &error)) {
        qWarning("render: %s", error.c_str());
        return {};
    }
    const cv::Mat& grey = page.image;
    const QImage image(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

std::string addPhotoNote(notestore::NoteStoreServer& server, const std::string& user, const std::string& notebookGuid,
                         const std::string& title, const QByteArray& png, const QStringList& tags)
{
    std::string hash;
    edam::Resource photo = photoResource(png, "image/png", &hash);
    edam::ResourceAttributes attributes;
    attributes.__set_fileName("card_0.png");
    photo.__set_attributes(attributes);

    edam::Note note;
    note.__set_title(title);
    note.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>MEMO:" +
                       title + "<br/><en-media type=\"image/png\" hash=\"" + hash + "\"/></en-note>");
    note.__set_resources({photo});
    note.__set_notebookGuid(notebookGuid);
    std::vector<std::string> names;
    for (const QString& t : tags)
        names.push_back(t.toStdString());
    if (!names.empty()) note.__set_tagNames(names);
    return server.addNote(user, note);
}

edam::Note serverNote(const notestore::NoteStoreServer& server, const std::string& user, const std::string& guid)
{
    for (const edam::Note& n : server.notes(user)) {
        if (n.guid == guid) return n;
    }
    return {};
}

QStringList serverTags(const notestore::NoteStoreServer& server, const std::string& user, const edam::Note& note)
{
    QStringList names;
    for (const edam::Tag& tag : server.tags(user)) {
        for (const std::string& g : note.tagGuids) {
            if (g == tag.guid) names.append(QString::fromStdString(tag.name));
        }
    }
    names.sort();
    return names;
}

std::shared_ptr<RecognitionDrivers> FixedRecognizer::drivers(const QString& home)
{
    auto d = std::make_shared<RecognitionDrivers>();
    d->homePath = home;
    d->bundlePath = home;
    auto run = [this](const std::string& h, const std::string&, uint8_t*, uint8_t*, int, int) {
        {
            std::unique_lock lock(mutex_);
            ++entered_;
            changed_.notify_all();
            changed_.wait_for(lock, std::chrono::seconds(60), [this] { return open_ || passes_ > 0; });
            if (!open_ && passes_ > 0) --passes_;
        }
        QFile result(QString::fromStdString(h) + QStringLiteral("/tmp/result.txt"));
        if (result.open(QIODevice::WriteOnly | QIODevice::Truncate)) result.write(kResult);
        return 0;
    };
    d->applyNcaf = run;
    d->applyNcaf_en = run;
    return d;
}

void FixedRecognizer::close()
{
    std::lock_guard lock(mutex_);
    open_ = false;
    passes_ = 0;
}

void FixedRecognizer::allow(int runs)
{
    std::lock_guard lock(mutex_);
    passes_ += runs;
    changed_.notify_all();
}

void FixedRecognizer::open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

int FixedRecognizer::entered() const
{
    std::lock_guard lock(mutex_);
    return entered_;
}
