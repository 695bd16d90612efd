#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef VANTREL_DEFAULT_RESOURCE_DIR
#define VANTREL_DEFAULT_RESOURCE_DIR "."
#endif

namespace vantrel::cli {

namespace {

// A name longer than a file-name component may be is cut to its first 64 bytes in messages.
constexpr std::size_t kLongName = 255;
constexpr std::size_t kShownBytes = 64;
constexpr std::size_t kMaxDictionaryBytes = std::size_t(1) << 30;

}  // namespace

FileProblem inputFileProblem(const std::string& path, int* error)
{
    if (error) *error = 0;
    auto fromErrno = [&](int e) {
        if (error) *error = e;
        if (e == ENOENT || e == ENOTDIR) return FileProblem::Missing;
        if (e == ENAMETOOLONG) return FileProblem::NameTooLong;
        return FileProblem::Unreadable;
    };
    if (path.empty()) return FileProblem::Missing;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode)) return FileProblem::Directory;
    if (!S_ISREG(st.st_mode)) return FileProblem::NotAFile;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fromErrno(errno);
    ::close(fd);
    return FileProblem::None;
}

std::string shownName(const std::string& path)
{
    if (path.size() <= kLongName) return path;
    return path.substr(0, kShownBytes) + "... (" + std::to_string(path.size()) + " bytes)";
}

std::string describeProblem(const std::string& path, FileProblem problem, int error)
{
    const std::string name = shownName(path);
    switch (problem) {
    case FileProblem::None:
        return name;
    case FileProblem::Missing:
        return name + ": no such file";
    case FileProblem::Directory:
        return name + ": is a directory, not a file";
    case FileProblem::NameTooLong:
        return name + ": the name is too long";
    case FileProblem::NotAFile:
        return name + ": is not a regular file";
    case FileProblem::Unreadable:
        break;
    }
    return name + ": cannot be read" + (error ? std::string(" (") + std::strerror(error) + ")" : std::string());
}

bool checkInputFile(const char* tool, const std::string& path)
{
    int error = 0;
    const FileProblem problem = inputFileProblem(path, &error);
    if (problem == FileProblem::None) return true;
    std::fprintf(stderr, "%s: %s\n", tool, describeProblem(path, problem, error).c_str());
    return false;
}

const char* const kResourceVariable = "VANTREL_RESOURCE_DIR";

std::string resourceDir()
{
    const char* env = std::getenv(kResourceVariable);
    return env && *env ? env : VANTREL_DEFAULT_RESOURCE_DIR;
}

std::string resourceHelp()
{
    return std::string("environment:\n  ") + kResourceVariable + "  folder of the dictionaries (default " +
           VANTREL_DEFAULT_RESOURCE_DIR + ")\n";
}

bool readValidated(const std::string& path, Validator validate, std::vector<std::uint8_t>* image, std::string* error)
{
    int problemError = 0;
    const FileProblem problem = inputFileProblem(path, &problemError);
    if (problem != FileProblem::None) {
        *error = describeProblem(path, problem, problemError);
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        *error = describeProblem(path, FileProblem::Unreadable, errno);
        return false;
    }
    image->clear();
    unsigned char buffer[65536];
    std::size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (image->size() + n > kMaxDictionaryBytes) {
            tooLarge = true;
            break;
        }
        image->insert(image->end(), buffer, buffer + n);
    }
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (readError) {
        *error = describeProblem(path, FileProblem::Unreadable, EIO);
        return false;
    }
    if (tooLarge || image->empty() || validate(image->data(), image->size()) != 0) {
        *error = shownName(path) + ": not a valid dictionary";
        return false;
    }
    return true;
}

}  // namespace vantrel::cli
