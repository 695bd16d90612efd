#pragma once

#include <QLoggingCategory>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "NcafEngine.h"

// Process-wide paths of the current run or lookup (set under recognitionMutex()).
extern const char *homePath;
extern const char *bundlePath;

// Held by every recognition run and reading lookup; a card's request also holds it
// while it reads the result file. Recursive, so a holder may start a run itself.
std::recursive_mutex &recognitionMutex();

// Name of an engine status for console lines; codes outside the table print as numbers.
const char *statusName(int status, char (&scratch)[16]);

// The drivers' console lines (buffer addresses, sizes, dictionary paths, counts, failing
// calls) are a trace: debug messages of the category "vantrel.recognition.trace", off
// unless enabled (QT_LOGGING_RULES="vantrel.recognition.trace.debug=true", or a tool's switch).
Q_DECLARE_LOGGING_CATEGORY(lcNcafTrace)
void ncafTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// How a recognition run ended, for callers that need more than the result file.
struct NcafOutcome {
    enum Kind {
        Read,               // the run ended normally and wrote at least one line
        NoText,             // the run ended normally (or found no string) and wrote nothing
        EngineFailure,      // an engine call, a name lookup or an allocation failed
        DictionaryFailure,  // a dictionary is missing, unreadable or fails its check
        ResultFileFailure,  // the result file could not be opened or written
    };
    Kind kind = Read;
    std::string detail;  // the failing step, or empty
};

int load_bmp_buff(const char *dir, unsigned char *buffer, unsigned char **slot);
// Reads dir + name into a new buffer in *slot; its size goes to *length when given.
int load_file2(const char *dir, const char *name, unsigned char **slot, long *length = nullptr);
int dib24_to_grayimage(unsigned char *out, int width, int height, const unsigned char *rows);
void free_memory(unsigned char **slot);

// Moves the top and bottom edges of an upright box (x0..x1 by *y0..*y1) of a grey page outwards
// while the rows beyond them still hold ink of the line, at most `reach` rows each way: the tails
// of letters that a box fitted in the detector's coarser grid cut off. Ink is judged against the
// grey halfway between the box's ink and its ground (colour 2: light ink on a dark ground).
void reachLineInk(const unsigned char *grey, int width, int height, int x0, int x1, int *y0, int *y1, int colour,
                  int reach);

// Check of a dictionary image of the given length: 0 when sound.
using DictionaryCheck = int (*)(const MO_UINT8 *image, MO_UINT32 length);

// A dictionary image of dir + name, read and checked once and then shared by later runs
// and lookups (the engine only reads it); read again when the file changed on disk. Null
// when the file cannot be read or fails the check (a null check takes it as it is); then
// *problem, when given, says which and why. Call under recognitionMutex().
const std::vector<unsigned char> *sharedDictionary(const char *dir, const char *name, DictionaryCheck check,
                                                   std::string *problem = nullptr);
// A block kept beside a shared image for data its users derive from it (empty at first, dropped
// with the image when the file changes). Null for an image sharedDictionary does not hold.
// Call under recognitionMutex().
std::vector<unsigned char> *sharedCompanion(const unsigned char *image);

// One recognition run over a pixel block (both drivers; withNames adds the name block).
// Writes the result file "<path>/tmp/result.txt" and tells how the run ended (the drivers
// themselves return 0 whatever happens).
NcafOutcome runNcaf(const NcafEngine &engine, const char *path, const char *path2, unsigned char *bmp_buff,
                    unsigned char *color_buff, int w, int h, bool withNames);

// Name block after a NAME line: family name by the longest prefix known to the
// family-name image, the rest looked up whole in the given-name image.
// Writes the lines into out; false when a lookup failed (the run ends; *problem names it).
bool writeNameBlock(std::FILE *out, const std::uint8_t *name, const std::uint8_t *familyImage,
                    const std::uint8_t *givenImage, std::string *problem = nullptr);
