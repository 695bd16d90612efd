// vantrel-demo-notes --out FILE
// Writes the card notes of the demo account (rendered business cards) to FILE, for
// `vantrel-notestore --notes FILE`.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>

#include "DemoNotes.h"
#include "NotesFile.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--out")) {
        std::cerr << "usage: vantrel-demo-notes --out FILE\n";
        return 2;
    }
    QTemporaryDir photos;
    if (!photos.isValid()) {
        std::cerr << "vantrel-demo-notes: no temporary folder\n";
        return 1;
    }
    std::vector<DemoNotes::Entry> entries;
    std::string error;
    if (!DemoNotes::make(photos.path(), &entries, &error)
        || !notestore::writeNotesFile(args[2].toStdString(), DemoNotes::notesOf(entries), &error)) {
        std::cerr << "vantrel-demo-notes: " << error << "\n";
        return 1;
    }
    return 0;
}
