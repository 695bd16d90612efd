#pragma once

#include <cstdint>
#include <mutex>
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

int load_bmp_buff(const char *dir, unsigned char *buffer, unsigned char **slot);
// Reads dir + name into a new buffer in *slot; its size goes to *length when given.
int load_file2(const char *dir, const char *name, unsigned char **slot, long *length = nullptr);
int dib24_to_grayimage(unsigned char *out, int width, int height, const unsigned char *rows);
void free_memory(unsigned char **slot);

// Check of a dictionary image of the given length: 0 when sound.
using DictionaryCheck = int (*)(const MO_UINT8 *image, MO_UINT32 length);

// A dictionary image of dir + name, read and checked once and then shared by later runs
// and lookups (the engine only reads it); read again when the file changed on disk. Null
// when the file cannot be read or fails the check (a null check takes it as it is).
// Call under recognitionMutex().
const std::vector<unsigned char> *sharedDictionary(const char *dir, const char *name, DictionaryCheck check);

// One recognition run over a pixel block (both drivers; withNames adds the name block).
// Always returns 0; the outcome is the result file "<path>/tmp/result.txt".
int runNcaf(const NcafEngine &engine, const char *path, const char *path2, unsigned char *bmp_buff,
            unsigned char *color_buff, int w, int h, bool withNames);

// Name block after a NAME line: family name by the longest prefix known to the
// family-name image, the rest looked up whole in the given-name image.
// Writes the lines into out; false when a lookup failed (the run ends).
bool writeNameBlock(std::FILE *out, const std::uint8_t *name, const std::uint8_t *familyImage,
                    const std::uint8_t *givenImage);
