#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

// Puts a contact (a vCard) where the user picks, without blocking the window.
class ContactExporter {
public:
    enum class Result { Saved, Cancelled, Failed };
    virtual ~ContactExporter() = default;
    // Asks where to save, suggesting fileName, writes the vCard there and answers once.
    virtual void exportContact(QWidget* parent, const QString& fileName, const QByteArray& vcard,
                               std::function<void(Result)> done) = 0;
};
