// Runs build/bin/vantrel-scan with raw arguments (file names as the file system spells them)
// and a few environment variables set, and splits its output into one record per file.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace scantest {

struct Run {
    int code = -1;  // exit status, -1 when the scanner did not exit normally (a crash)
    std::string out;
    std::string err;
};

inline std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// scratch: a folder for the captured output, and the scanner's working folder.
inline Run runScan(const std::vector<std::string> &args, const std::vector<std::pair<std::string, std::string>> &env,
                   const std::string &scratch)
{
    const std::string program = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-scan";
    std::vector<std::string> envText;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto &[name, value] : env)
            replaced |= entry.rfind(name + "=", 0) == 0;
        if (!replaced) envText.push_back(entry);
    }
    for (const auto &[name, value] : env)
        envText.push_back(name + "=" + value);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outPath = scratch + "/scan.out", errPath = scratch + "/scan.err";

    Run r;
    const pid_t pid = ::fork();
    if (pid < 0) return r;
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(scratch.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(outPath);
    r.err = slurp(errPath);
    return r;
}

// One file's part of the output: its "# FILE" line, the field lines, its "=> " outcome line.
struct Record {
    std::string file;
    std::vector<std::string> fields;
    std::string outcome;   // after "=> "
    int outcomeLines = 0;  // exactly one in sound output
};

inline std::vector<Record> records(const std::string &out)
{
    std::vector<Record> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0 && (r.empty() || r.back().outcomeLines > 0)) {
            r.push_back({line.substr(2), {}, {}, 0});
        } else if (r.empty()) {
            r.push_back({"<before any file>", {line}, {}, 0});
        } else if (line.rfind("=> ", 0) == 0) {
            r.back().outcome = line.substr(3);
            ++r.back().outcomeLines;
        } else {
            r.back().fields.push_back(line);
        }
    }
    return r;
}

}  // namespace scantest
