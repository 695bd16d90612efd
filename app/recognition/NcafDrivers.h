#pragma once

#include <memory>

#include "NcafEngine.h"

// The engine table over the public calls.
const NcafEngine &ncafEngine();

// The two recognition drivers (the pixel block is theirs; both return 0).
extern "C" int applyNcaf_en(char *path, char *path2, unsigned char *bmp_buff, unsigned char *color_buff, int w, int h);
extern "C" int applyNcaf(char *path, char *path2, unsigned char *bmp_buff, unsigned char *color_buff, int w, int h);

// Reading of a word (2-byte codes, high byte first, closed by 0x0000): a malloc'd
// buffer in the same form that the caller frees, or nullptr on failure.
extern "C" unsigned char *searchKana(const unsigned char *word, const char *home, const char *bundle);

// Where the shipped dictionaries are: $VANTREL_RESOURCE_DIR, else the build's resource directory.
const char *ncafResourceDir();

struct RecognitionDrivers;
class QString;

// The engine's drivers and reading lookup as a card's recognition request uses them
// (its pixel block stays its own: each run gets a copy).
std::shared_ptr<RecognitionDrivers> engineRecognitionDrivers(const QString &home, const QString &bundle);
