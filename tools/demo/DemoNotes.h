#pragma once

#include <QString>

#include <string>
#include <vector>

#include "EvNote.h"
#include "NoteStore.h"

// The card notes of the demo account: business cards rendered from invented people, some
// recognised (tagged "Scanned", their fields in the content), some waiting for the bulk run.
class DemoNotes {
public:
    struct Entry {
        EvNote card;      // the card as the program keeps it
        edam::Note note;  // the note that carries it, as the program sends it
    };

    // Renders the cards, keeps their photos in photoDir (the documents directory while it runs)
    // and builds their notes. False (and *error) when a card cannot be rendered.
    static bool make(const QString& photoDir, std::vector<Entry>* entries, std::string* error);
    static std::vector<edam::Note> notesOf(const std::vector<Entry>& entries);
};
