// The trainer's option table: its usage, its command line and its settings report, which every
// dictionary carries and the dictionary cache keys on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"

using namespace vantrel::train;
namespace fs = std::filesystem;

namespace {

Parsed parse(std::vector<std::string> args, Options& o)
{
    args.insert(args.begin(), "vantrel-train");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    o = defaultOptions();
    std::string why;
    return parseOptions(static_cast<int>(argv.size()), argv.data(), o, &why);
}

std::string reportOf(const std::vector<std::string>& args)
{
    Options o;
    EXPECT_EQ(parse(args, o), Parsed::Run);
    return settingsReport(o);
}

// Flags that change no trained byte: where things go, how many threads, what the report lists.
const std::set<std::string> kOutputOnly = {"--out",       "--cache",   "--report",    "--dump",
                                           "--font-root", "--threads", "--confusions"};

// What the usage says of each flag: its value's name and its default.
std::map<std::string, std::pair<std::string, std::string>> usageEntries()
{
    std::map<std::string, std::pair<std::string, std::string>> out;
    std::istringstream in(usageText());
    std::string line, flag, value;
    while (std::getline(in, line)) {
        if (line.rfind("  --", 0) == 0) {
            std::istringstream words(line);
            words >> flag;
            value.clear();
            const std::string rest = line.substr(2 + flag.size());
            if (rest.size() > 1 && rest[0] == ' ' && rest[1] != ' ') words >> value;
        }
        const size_t at = line.rfind("(default: ");
        if (at != std::string::npos && line.back() == ')')
            out[flag] = {value, line.substr(at + 10, line.size() - at - 11)};
    }
    return out;
}

}  // namespace

// Every flag the parser takes is in the usage with its value and default, and giving each default
// as the usage prints it leaves the settings as they were.
TEST(TrainerOptions, UsageGivesEveryDefaultBack)
{
    const auto usage = usageEntries();
    std::vector<std::string> args = {"--out", "d"};
    for (const Option& row : optionTable()) {
        if (row.flag.empty()) continue;
        const auto it = usage.find(row.flag);
        ASSERT_NE(it, usage.end()) << row.flag;
        EXPECT_EQ(it->second.first, row.value) << row.flag;
        const std::string& fallback = it->second.second;
        if (row.value.empty()) {
            EXPECT_EQ(fallback, "off") << row.flag;
            continue;
        }
        if (row.flag == "--out" || fallback == "none") continue;
        // A repeatable option lists its defaults separated by ", ".
        size_t from = 0;
        for (;;) {
            const size_t comma = row.repeat ? fallback.find(", ", from) : std::string::npos;
            args.insert(args.end(), {row.flag, fallback.substr(from, comma - from)});
            if (comma == std::string::npos) break;
            from = comma + 2;
        }
    }
    Options given, plain;
    ASSERT_EQ(parse(args, given), Parsed::Run);
    ASSERT_EQ(parse({"--out", "d"}, plain), Parsed::Run);
    EXPECT_EQ(settingsReport(given), settingsReport(plain));
    EXPECT_EQ(given.fontRoot, plain.fontRoot);
    EXPECT_EQ(given.threads, plain.threads);
    EXPECT_EQ(given.confusions, plain.confusions);
}

// Every option that can change the trained bytes changes the settings report, so that the cache
// never serves a run the dictionaries of another.
TEST(TrainerOptions, EveryTrainingOptionChangesTheSettingsReport)
{
    const std::map<std::string, std::string> sample = {
        {"CHARS", "a"}, {"CHARS:N", "a:1"}, {"A:H:O:W", "1:1:1:1"}, {"H:O", "1:1"}, {"REPS:MIN-MAX", "1:20-30"}};
    // Options that act only with another at a value other than its default.
    const std::map<std::string, std::vector<std::string>> with = {
        {"--latin-clean-max-px", {"--reps-latin-clean", "1"}}};
    for (const Option& row : optionTable()) {
        if (row.flag.empty() || kOutputOnly.count(row.flag)) continue;
        std::vector<std::string> base = {"--out", "d"};
        if (with.count(row.flag)) base.insert(base.end(), with.at(row.flag).begin(), with.at(row.flag).end());
        std::vector<std::string> args = base;
        args.push_back(row.flag);
        if (row.value == "N" || row.value == "X") {
            args.push_back(!row.defaults.empty() && row.defaults[0] == "0" ? "1" : "0");
        } else if (!row.value.empty()) {
            ASSERT_TRUE(sample.count(row.value)) << row.flag << " " << row.value;
            args.push_back(sample.at(row.value));
        }
        EXPECT_NE(reportOf(args), reportOf(base)) << row.flag;
    }
}

TEST(TrainerOptions, CommandLine)
{
    struct Case {
        std::vector<std::string> args;
        Parsed parsed;
    };
    const Case cases[] = {
        {{"--out", "d"}, Parsed::Run},
        {{"--out", "d", "--"}, Parsed::Run},
        {{"--out", "d", "--", "--quick"},
         Parsed::Refused},  // after "--" nothing is an option, and operands are refused
        {{"--out", "d", "extra"}, Parsed::Refused},
        {{"--out", "d", "--no-such-option"}, Parsed::Refused},
        {{"--out", "d", "--reps-jp"}, Parsed::Refused},
        {{"--out", "d", "--reps-jp", "-1"}, Parsed::Refused},
        {{"--out", "d", "--reps-jp", "many"}, Parsed::Refused},
        {{"--out", "d", "--jp-extra", "2:30-20"}, Parsed::Refused},
        {{"--reps-jp", "2"}, Parsed::Refused},  // no --out
        {{"--help"}, Parsed::Help},
        {{"--out", "d", "--quick", "--help"}, Parsed::Help},
    };
    for (const Case& c : cases) {
        Options o;
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(parse(c.args, o), c.parsed) << joined;
    }
    // A repeatable option's first value replaces its defaults; the next ones add to them.
    Options o;
    ASSERT_EQ(parse({"--out", "d", "--jp-extra", "1:20-30", "--jp-extra", "0:20-30", "--jp-extra", "3:40-50"}, o),
              Parsed::Run);
    EXPECT_EQ(o.jpExtra, (std::vector<std::array<int, 3>>{{1, 20, 30}, {3, 40, 50}}));
}

// The program: the usage on stdout with exit 0 when asked for, on stderr with a failing exit for
// an unknown option.
TEST(TrainerOptions, ProgramAnswersHelpAndRefusals)
{
    const fs::path base = fs::temp_directory_path() / ("vantrel-train-options-" + std::to_string(::getpid()));
    fs::create_directories(base);
    const std::string exe = std::string(VANTREL_BINARY_DIR) + "/bin/vantrel-train";
    auto run = [&](const std::string& args, std::string* out, std::string* err) {
        const int rc = std::system(
            (exe + " " + args + " > " + (base / "out").string() + " 2> " + (base / "err").string()).c_str());
        auto read = [](const fs::path& p) {
            std::ifstream in(p);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        *out = read(base / "out");
        *err = read(base / "err");
        return rc;
    };
    std::string out, err;
    EXPECT_EQ(run("--help", &out, &err), 0);
    EXPECT_EQ(out, usageText());
    EXPECT_EQ(err, "");
    EXPECT_NE(run("--out " + (base / "dics").string() + " --no-such-option", &out, &err), 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("--no-such-option"), std::string::npos) << err;
    EXPECT_NE(err.find(usageText()), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(base / "dics"));
    fs::remove_all(base);
}
