// vantrel-post: runs the post calls over a card fixture and prints the reported fields.
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/input_file.h"
#include "post_card.h"

namespace {

const char *const kUsageHead = "usage: vantrel-post [--check] [--noise] [--resources DIR] [--] FIXTURE\n"
                               "Runs the post calls over the card fixture FIXTURE and prints each reported field.\n"
                               "  --check          also print recall and precision per category\n"
                               "  --noise          add recognition noise to the fixture first\n"
                               "  --resources DIR  folder of the word dictionaries (default $VANTREL_RESOURCE_DIR)\n"
                               "  --help           this text\n"
                               "  --               ends the options (for a file name that starts with '-')\n";

}  // namespace

int main(int argc, char **argv)
{
    const std::string usage = kUsageHead + vantrel::cli::resourceHelp();
    bool check = false, noise = false;
    std::string path, resources = vantrel::cli::resourceDir();
    vantrel::cli::Args args("vantrel-post", usage.c_str(), argc, argv);
    while (args.next()) {
        if (args.flag("--check"))
            check = true;
        else if (args.flag("--noise"))
            noise = true;
        else if (args.value("--resources", &resources))
            continue;
        else if (args.operand() && path.empty())
            path = args.current();
        else
            return args.refuse();
    }
    if (args.stopped()) return args.status();
    if (path.empty()) return args.usage();
    if (!vantrel::cli::checkInputFile("vantrel-post", path)) return 2;
    postcard::Card card;
    std::string error;
    if (!postcard::load_card(path, &card, &error)) {
        std::fprintf(stderr, "vantrel-post: %s: %s\n", vantrel::cli::shownName(path).c_str(), error.c_str());
        return 2;
    }
    if (noise) postcard::add_noise(&card);
    const postcard::RunResult result = postcard::run_card(card, resources);
    if (result.status != 0) {
        std::fprintf(stderr, "%s: %s failed with %d\n", card.id.c_str(), result.failed_call.c_str(), result.status);
        return 1;
    }
    for (const postcard::Field &f : result.fields)
        std::printf("%s\t%s\n", postcard::label_of(f.category).c_str(), f.text.c_str());
    if (check) {
        for (const postcard::Score &s : postcard::score_card(card, result)) {
            if (s.expected == 0 && s.predicted == 0) continue;
            std::printf("# %-10s recall %d/%d precision %d/%d\n", s.category.c_str(), s.found, s.expected, s.correct,
                        s.predicted);
        }
    }
    return 0;
}
