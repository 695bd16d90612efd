// Input files of the tools: a check that tells a missing file, a directory, an over-long name
// and an unreadable file apart, and the dictionaries of the resource directory read and
// validated before an engine sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::cli {

enum class FileProblem { None, Missing, Directory, NameTooLong, NotAFile, Unreadable };

// What keeps `path` from being read as a file; *error gets the system's errno where one applies.
FileProblem inputFileProblem(const std::string& path, int* error = nullptr);

// The name as shown in messages: a name over 255 bytes is cut after 64.
std::string shownName(const std::string& path);

// "PATH: no such file", "PATH: is a directory", ... for a file that cannot be read.
std::string describeProblem(const std::string& path, FileProblem problem, int error);

// Checks `path` as an input file; on a problem prints "tool: " and its description on standard
// error and returns false.
bool checkInputFile(const char* tool, const std::string& path);

// The folder of the dictionaries: $VANTREL_RESOURCE_DIR when set, else the build's folder.
extern const char* const kResourceVariable;
std::string resourceDir();
// Lines for a tool's usage that name the variable and its default.
std::string resourceHelp();

// A validator of a dictionary image: 0 when the image of that length is sound.
using Validator = int (*)(const std::uint8_t* image, std::size_t length);

// Reads the file `path` and runs `validate` over it; on failure *error says why.
bool readValidated(const std::string& path, Validator validate, std::vector<std::uint8_t>* image, std::string* error);

}  // namespace vantrel::cli
