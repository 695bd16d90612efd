// vantrel-dictc: builds word-dictionary images from TSV sources and extracts
// the name and place lists from Debian-packaged data.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/input_file.h"
#include "extract.h"
#include "njdc_writer.h"
#include "onechar.h"
#include "source.h"

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        throw std::runtime_error(path + ": cannot read");
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const void *data, size_t n)
{
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(static_cast<const char *>(data), static_cast<std::streamsize>(n));
        if (!f) {
            throw std::runtime_error(path + ": cannot write");
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        throw std::runtime_error(path + ": cannot write");
    }
}

void write_text(const std::string &path, const std::string &s)
{
    write_file(path, s.data(), s.size());
}

const char *const kUsage = "usage:\n"
                           "  vantrel-dictc build --out IMAGE [--kind N] [--no-prefix] [--notation-index]\n"
                           "                [--keywords] [--onechar RANGES.tsv] [--] SOURCE.tsv...\n"
                           "  vantrel-dictc build-indexed --out IMAGE --table TABLE [--] SOURCE.tsv...\n"
                           "  vantrel-dictc extract-names --csv NAMES.csv --family OUT --given OUT --org OUT\n"
                           "  vantrel-dictc extract-places --zipcode FILE --out OUT [--exclude TSV]...\n"
                           "  --help  this text; --  ends the options (for a file name that starts with '-')\n";

int run(int argc, char **argv)
{
    vantrel::cli::Args args("vantrel-dictc", kUsage, argc, argv);
    std::string cmd, out, table, csv, family, given, org, zipcode, onechar, kind, exclude;
    std::vector<std::string> inputs, excludes;
    dictc::WriterOptions opt;
    bool keywords = false;
    while (args.next()) {
        if (args.value("--out", &out) || args.value("--table", &table) || args.value("--onechar", &onechar) ||
            args.value("--csv", &csv) || args.value("--family", &family) || args.value("--given", &given) ||
            args.value("--org", &org) || args.value("--zipcode", &zipcode)) {
            continue;
        }
        if (args.value("--kind", &kind))
            opt.kind = static_cast<uint32_t>(std::stoul(kind));
        else if (args.value("--exclude", &exclude))
            excludes.push_back(exclude);
        else if (args.flag("--no-prefix"))
            opt.prefix = false;
        else if (args.flag("--notation-index"))
            opt.notation_index = true;
        else if (args.flag("--keywords"))
            keywords = true;
        else if (args.operand() && cmd.empty())
            cmd = args.current();
        else if (args.operand())
            inputs.push_back(args.current());
        else
            return args.refuse();
    }
    if (args.stopped()) {
        return args.status();
    }
    if (cmd.empty()) {
        return args.usage();
    }
    // Every file read is checked first: a missing file, a directory or an over-long name is
    // reported as what it is.
    std::vector<std::string> reads = inputs;
    reads.insert(reads.end(), excludes.begin(), excludes.end());
    for (const std::string *f : {&onechar, &csv, &zipcode}) {
        if (!f->empty()) reads.push_back(*f);
    }
    for (const std::string &f : reads) {
        if (!vantrel::cli::checkInputFile("vantrel-dictc", f)) return vantrel::cli::kUsageStatus;
    }
    if (cmd == "build" || cmd == "build-indexed") {
        if (out.empty() || inputs.empty() || (cmd == "build-indexed" && table.empty())) {
            return args.usage();
        }
        std::vector<dictc::SourceLine> lines;
        for (const std::string &in : inputs) {
            auto l = dictc::read_tsv(in);
            lines.insert(lines.end(), l.begin(), l.end());
        }
        if (!onechar.empty()) {
            auto l = dictc::onechar_lines(dictc::read_tsv(onechar));
            lines.insert(lines.end(), l.begin(), l.end());
        }
        if (keywords) {
            dictc::check_keywords(lines);
        }
        std::vector<dictc::Entry> entries;
        dictc::Bytes index_table;
        if (cmd == "build") {
            entries = dictc::to_entries(lines);
        } else {
            dictc::build_indexed(lines, &entries, &index_table);
        }
        const dictc::Bytes img = dictc::write_basic(entries, opt);
        if (!table.empty()) {
            write_file(table, index_table.data(), index_table.size());
        }
        write_file(out, img.data(), img.size());
        return 0;
    }
    if (cmd == "extract-names") {
        if (csv.empty() || family.empty() || given.empty() || org.empty()) {
            return args.usage();
        }
        const auto lists = dictc::extract_names(dictc::to_utf8(slurp(csv), "EUC-JP"));
        write_text(family, dictc::to_tsv(lists.family));
        write_text(given, dictc::to_tsv(lists.given));
        write_text(org, dictc::to_tsv(lists.org));
        return 0;
    }
    if (cmd == "extract-places") {
        if (zipcode.empty() || out.empty()) {
            return args.usage();
        }
        std::set<std::string> exclude;
        for (const std::string &e : excludes) {
            for (const auto &l : dictc::read_tsv(e)) {
                exclude.insert(l.reading);
            }
        }
        const auto words = dictc::extract_places(dictc::to_utf8(slurp(zipcode), "EUC-JISX0213"), exclude);
        std::string tsv = "# place names (municipalities, towns behind the mark U+0001), address continuation category\n";
        for (const std::string &w : words) {
            tsv += w + "\t0801\n";
        }
        write_text(out, tsv);
        return 0;
    }
    return args.usage();
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "vantrel-dictc: " << e.what() << "\n";
        return 1;
    }
}
