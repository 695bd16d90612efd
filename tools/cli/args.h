// Command-line conventions shared by the tools: "--help" prints the usage on standard output
// and ends with status 0; "--" ends the options, so that a file whose name starts with '-' can
// be named; an unknown option or a missing value is reported with the usage on standard error
// and status 2. Arguments stay the bytes the system passed, so file names are opened as the
// file system spells them.
#pragma once

#include <string>

namespace vantrel::cli {

// Status of a refused command line or input file.
constexpr int kUsageStatus = 2;

class Args {
public:
    // `usage` is the whole usage text, ending in a newline.
    Args(const char* tool, const char* usage, int argc, char** argv);

    // Steps to the next argument. False at the end, after "--help" and after an error; then
    // stopped() tells whether the tool must return status().
    bool next();
    bool stopped() const { return status_ >= 0; }
    int status() const { return status_; }

    // The current argument is the option `name` (never after "--").
    bool flag(const char* name) const;
    // The current argument is the option `name`; its value, the next argument, goes to *value.
    // A missing value stops the scan with an error.
    bool value(const char* name, std::string* value);
    // Takes the next argument as the value of the current option; false when there is none.
    bool takeValue(std::string* value);
    // The current argument is an operand: after "--", "-" itself, or not starting with '-'.
    bool operand() const;
    const std::string& current() const { return current_; }

    // Reports the current argument as an unknown option or a surplus operand; returns status 2.
    int refuse();
    // Reports "tool: message" and the usage on standard error; returns status 2.
    int fail(const std::string& message);
    // The usage on standard error; returns status 2.
    int usage() const;

private:
    const char* tool_;
    const char* usage_;
    int argc_;
    char** argv_;
    int index_ = 0;
    bool optionsEnded_ = false;
    int status_ = -1;
    std::string current_;
};

}  // namespace vantrel::cli
