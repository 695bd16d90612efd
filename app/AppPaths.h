#pragma once

#include <QString>

// Where the application keeps its documents (photos, "cache.db").
// Defaults to the platform's data location; tests point it at a temporary directory.
class AppPaths {
public:
    static QString documentsDir();
    static void setDocumentsDir(const QString& dir);
    // documentsDir + name; an empty string when name is not a plain file name.
    static QString documentPath(const QString& name);
    static bool isPlainFileName(const QString& name);
    // The local store "cache.db".
    static QString storeFilePath();
};
