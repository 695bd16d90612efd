// vantrel-demo-notes --out FILE
// Writes the card notes of the demo account (rendered business cards) to FILE, for
// `vantrel-notestore --notes FILE`.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>
#include <string>

#include "DemoNotes.h"
#include "NotesFile.h"
#include "cli/args.h"

namespace {

const char* const kUsage = "usage: vantrel-demo-notes --out FILE\n"
                           "Writes the card notes of the demo account to FILE, for vantrel-notestore --notes FILE.\n"
                           "  --help  this text\n";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The file name is taken as the system passed it, not through QString.
    std::string out;
    vantrel::cli::Args args("vantrel-demo-notes", kUsage, argc, argv);
    while (args.next()) {
        if (!args.value("--out", &out)) return args.refuse();
    }
    if (args.stopped()) return args.status();
    if (out.empty()) return args.usage();
    QTemporaryDir photos;
    if (!photos.isValid()) {
        std::cerr << "vantrel-demo-notes: no temporary folder\n";
        return 1;
    }
    std::vector<DemoNotes::Entry> entries;
    std::string error;
    if (!DemoNotes::make(photos.path(), &entries, &error) ||
        !notestore::writeNotesFile(out, DemoNotes::notesOf(entries), &error)) {
        std::cerr << "vantrel-demo-notes: " << error << "\n";
        return 1;
    }
    return 0;
}
