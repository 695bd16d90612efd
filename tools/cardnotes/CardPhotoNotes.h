#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "NoteStoreServer.h"

struct RecognitionDrivers;

// Card notes for the screens' tests, tour and benchmarks.

// Card photos rendered from invented cards, as PNG bytes (the same pixels for every reader).
QByteArray renderedCardPng(bool latin, uint64_t seed, int width, int height);

// A card note of the service with one PNG photo, tagged with tags, in the notebook.
std::string addPhotoNote(notestore::NoteStoreServer& server, const std::string& user, const std::string& notebookGuid,
                         const std::string& title, const QByteArray& png, const QStringList& tags = {});
// The note of that GUID as the server holds it, and its tag names.
edam::Note serverNote(const notestore::NoteStoreServer& server, const std::string& user, const std::string& guid);
QStringList serverTags(const notestore::NoteStoreServer& server, const std::string& user, const edam::Note& note);

// Drivers that write a fixed labelled result. Open, every run goes through; closed, runs wait
// (at most a minute) until let through.
class FixedRecognizer {
public:
    static constexpr const char* kResult = "NAME:Bulk Taro\nCOMPANY:Bulk Works\nTEL:03-1234-5678\n";

    std::shared_ptr<RecognitionDrivers> drivers(const QString& home);
    void close();
    void open();
    // While closed, lets that many more runs through.
    void allow(int runs);
    // Runs that have started, whether or not they are held.
    int entered() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int passes_ = 0;
    int entered_ = 0;
};
