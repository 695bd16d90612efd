#include "cli/args.h"

#include <cstdio>
#include <cstring>

namespace vantrel::cli {

Args::Args(const char* tool, const char* usage, int argc, char** argv)
    : tool_(tool), usage_(usage), argc_(argc), argv_(argv)
{
}

bool Args::next()
{
    if (stopped()) return false;
    while (++index_ < argc_) {
        current_ = argv_[index_];
        if (optionsEnded_) return true;
        if (current_ == "--") {
            optionsEnded_ = true;
            continue;
        }
        if (current_ == "--help" || current_ == "-h") {
            std::fputs(usage_, stdout);
            std::fflush(stdout);
            status_ = 0;
            return false;
        }
        return true;
    }
    current_.clear();
    return false;
}

bool Args::flag(const char* name) const
{
    return !optionsEnded_ && current_ == name;
}

bool Args::value(const char* name, std::string* value)
{
    if (!flag(name)) return false;
    if (!takeValue(value)) fail(std::string(name) + " needs a value");
    return true;
}

bool Args::takeValue(std::string* value)
{
    if (index_ + 1 >= argc_) return false;
    *value = argv_[++index_];
    return true;
}

bool Args::operand() const
{
    return optionsEnded_ || current_.empty() || current_[0] != '-' || current_ == "-";
}

int Args::refuse()
{
    return fail(operand() ? "unexpected argument " + current_ : "unknown option " + current_);
}

int Args::fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", tool_, message.c_str());
    status_ = usage();
    return status_;
}

int Args::usage() const
{
    std::fputs(usage_, stderr);
    return kUsageStatus;
}

}  // namespace vantrel::cli
