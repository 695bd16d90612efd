#pragma once

#include "ContactExporter.h"

// Asks for a file name with the desktop's save dialog (window-modal, not blocking) and writes
// the vCard there in one piece.
class ContactExporterFile : public ContactExporter {
public:
    void exportContact(QWidget* parent, const QString& fileName, const QByteArray& vcard,
                       std::function<void(Result)> done) override;
    // Writes the whole vCard or nothing.
    static bool writeFile(const QString& path, const QByteArray& vcard);
};
