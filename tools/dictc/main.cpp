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

void write_text(const std::string &path, const std::string &s) { write_file(path, s.data(), s.size()); }

int usage()
{
    std::cerr << "usage:\n"
                 "  vantrel-dictc build --out IMAGE [--kind N] [--no-prefix] [--notation-index]\n"
                 "                [--keywords] [--onechar RANGES.tsv] SOURCE.tsv...\n"
                 "  vantrel-dictc build-indexed --out IMAGE --table TABLE SOURCE.tsv...\n"
                 "  vantrel-dictc extract-names --csv NAMES.csv --family OUT --given OUT --org OUT\n"
                 "  vantrel-dictc extract-places --zipcode FILE --out OUT [--exclude TSV]...\n";
    return 2;
}

int run(int argc, char **argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string cmd = argv[1];
    std::string out, table, csv, family, given, org, zipcode, onechar;
    std::vector<std::string> inputs, excludes;
    dictc::WriterOptions opt;
    bool keywords = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::runtime_error(a + " needs a value");
            }
            return argv[++i];
        };
        if (a == "--out") out = value();
        else if (a == "--table") table = value();
        else if (a == "--kind") opt.kind = static_cast<uint32_t>(std::stoul(value()));
        else if (a == "--no-prefix") opt.prefix = false;
        else if (a == "--notation-index") opt.notation_index = true;
        else if (a == "--keywords") keywords = true;
        else if (a == "--onechar") onechar = value();
        else if (a == "--csv") csv = value();
        else if (a == "--family") family = value();
        else if (a == "--given") given = value();
        else if (a == "--org") org = value();
        else if (a == "--zipcode") zipcode = value();
        else if (a == "--exclude") excludes.push_back(value());
        else if (!a.empty() && a[0] == '-') return usage();
        else inputs.push_back(a);
    }
    if (cmd == "build" || cmd == "build-indexed") {
        if (out.empty() || inputs.empty() || (cmd == "build-indexed" && table.empty())) {
            return usage();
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
            return usage();
        }
        const auto lists = dictc::extract_names(dictc::to_utf8(slurp(csv), "EUC-JP"));
        write_text(family, dictc::to_tsv(lists.family));
        write_text(given, dictc::to_tsv(lists.given));
        write_text(org, dictc::to_tsv(lists.org));
        return 0;
    }
    if (cmd == "extract-places") {
        if (zipcode.empty() || out.empty()) {
            return usage();
        }
        std::set<std::string> exclude;
        for (const std::string &e : excludes) {
            for (const auto &l : dictc::read_tsv(e)) {
                exclude.insert(l.reading);
            }
        }
        const auto words = dictc::extract_places(dictc::to_utf8(slurp(zipcode), "EUC-JISX0213"), exclude);
        std::string tsv = "# municipality-level place names, address continuation category\n";
        for (const std::string &w : words) {
            tsv += w + "\t0801\n";
        }
        write_text(out, tsv);
        return 0;
    }
    return usage();
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << "vantrel-dictc: " << e.what() << "\n";
        return 1;
    }
}
