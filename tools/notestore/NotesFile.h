#pragma once

#include <string>
#include <vector>

#include "NoteStore.h"

namespace notestore {

// Notes kept in a file (one note list in the binary protocol), as the server loads them at start.
bool writeNotesFile(const std::string& path, const std::vector<edam::Note>& notes, std::string* error);
bool readNotesFile(const std::string& path, std::vector<edam::Note>* notes, std::string* error);

}  // namespace notestore
