#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Offers a contact (a vCard) to the user: saved where the user picks.
class ContactExporter {
public:
    virtual ~ContactExporter() = default;
    // True when the contact was saved.
    virtual bool exportContact(QWidget* parent, const QByteArray& vcard, const QString& suggestedName) = 0;
};
