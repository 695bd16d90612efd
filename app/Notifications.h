#pragma once

#include <QObject>

#include <memory>

#include "EvNote.h"

using EvNotePtr = std::shared_ptr<EvNote>;
Q_DECLARE_METATYPE(EvNotePtr)

// The program's notifications, one signal each. Emitted on the thread that made the change;
// receivers on the main thread get them queued (automatic connection).
class Notifications : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNoteDidFinishOCR = "QVNotificationNoteDidFinishOCR";
    static constexpr const char* kNoteDidChangeFavorited = "QVNotificationNoteDidChangeFavorited";
    static constexpr const char* kNoteDidSendToEvernote = "QVNotificationNoteDidSendToEvernote";
    static constexpr const char* kNotesDidUpdate = "QVNotificationNotesDidUpdate";

    static Notifications& instance();

signals:
    void noteDidFinishOCR(EvNotePtr note);
    void noteDidChangeFavorited(EvNotePtr note);
    void noteDidSendToEvernote(EvNotePtr note);
    // The card changed, or null after the removals of a synchronisation.
    void notesDidUpdate(EvNotePtr note);

private:
    Notifications();
};
