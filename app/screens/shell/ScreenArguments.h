#pragma once

#include <QList>
#include <QMetaType>

#include <vector>

#include "Notifications.h"
#include "NoteServiceClients.h"

// Values screens hand each other through the registry's arguments.
using EvNoteList = QList<EvNotePtr>;
// The account's notebooks, in the service's order (a plain holder: the service's types have
// no ordering a variant could use).
struct NotebookList {
    std::vector<edam::Notebook> items;
};
Q_DECLARE_METATYPE(EvNoteList)
Q_DECLARE_METATYPE(NotebookList)
