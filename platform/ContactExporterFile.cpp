#include "ContactExporterFile.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

bool ContactExporterFile::writeFile(const QString& path, const QByteArray& vcard)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(vcard) == vcard.size() && file.commit();
}

void ContactExporterFile::exportContact(QWidget* parent, const QString& fileName, const QByteArray& vcard,
                                        std::function<void(Result)> done)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    auto* dialog = new QFileDialog(parent, QString(), QDir(folder).filePath(fileName), QStringLiteral("vCard (*.vcf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("vcf"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [vcard, done, answered](const QString& path) {
        *answered = true;
        if (done) done(writeFile(path, vcard) ? Result::Saved : Result::Failed);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done, answered] {
        if (!*answered && done) {
            *answered = true;
            done(Result::Cancelled);
        }
    });
    dialog->open();
}
