// The fonts the renderer may open: explicit files from Debian font packages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::render {

enum class Script { Japanese, Latin };

// Training fonts build dictionaries; held-out fonts only measure them. Further faces of the
// training families (condensed, light, bold italic) train the Latin dictionary alone. Wider
// faces, of further families, train the Latin dictionary alone on request (--reps-latin-wider).
// Unseen faces draw only the second held-out card set: never trained on, never tuned on.
// Monospaced faces train the Latin dictionary alone on request (--reps-latin-mono); the held-out
// monospaced ones only measure it.
enum class FontUse { Training, HeldOut, FurtherTraining, Unseen, Wider, Monospaced, MonospacedHeldOut };

struct FontInfo {
    const char* id;      // short stable name, e.g. "ipag"
    const char* family;  // family as the face names itself
    const char* path;    // relative to the font root
    int faceIndex;       // face inside a collection
    Script script;
    FontUse use;
    bool bold;
    bool italic;
};

const char* defaultFontRoot();  // "/usr/share/fonts"

// Every known font, in a fixed order.
const std::vector<FontInfo>& fontRegistry();

// Fonts of the given script and use whose files exist under root, in registry order.
std::vector<FontInfo> availableFonts(Script script, FontUse use, const std::string& root = defaultFontRoot());

const FontInfo* findFont(std::string_view id);

// The registry entry whose file is `path` (links resolved), or null.
const FontInfo* findFontByPath(const std::string& path, int faceIndex, const std::string& root = defaultFontRoot());

std::string fontPath(const FontInfo& font, const std::string& root = defaultFontRoot());

// True when a file name or family name belongs to a font kept out of the project.
bool isReservedFontName(std::string_view name);

}  // namespace vantrel::render
