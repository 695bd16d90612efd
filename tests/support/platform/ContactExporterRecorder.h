#pragma once

#include <QDir>
#include <QSaveFile>

#include <vector>

#include "ContactExporter.h"

// Keeps every export asked for and answers as a test says; with a folder set, a "saved"
// export is written there under the suggested name.
class ContactExporterRecorder : public ContactExporter {
public:
    struct Export {
        QString fileName;
        QByteArray vcard;
    };
    void setAnswer(Result answer) { answer_ = answer; }
    void setFolder(const QString& folder) { folder_ = folder; }
    void exportContact(QWidget*, const QString& fileName, const QByteArray& vcard,
                       std::function<void(Result)> done) override
    {
        exports_.push_back({fileName, vcard});
        Result result = answer_;
        if (result == Result::Saved && !folder_.isEmpty()) {
            QSaveFile file(QDir(folder_).filePath(fileName));
            if (!file.open(QIODevice::WriteOnly) || file.write(vcard) != vcard.size() || !file.commit())
                result = Result::Failed;
        }
        if (done) done(result);
    }
    const std::vector<Export>& exports() const { return exports_; }

private:
    Result answer_ = Result::Saved;
    QString folder_;
    std::vector<Export> exports_;
};
