// vantrel-post: runs the post calls over a card fixture and prints the reported fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "post_card.h"

#ifndef VANTREL_RESOURCE_DIR
#define VANTREL_RESOURCE_DIR "."
#endif

int main(int argc, char **argv) {
  bool check = false, noise = false;
  std::string path, resources = VANTREL_RESOURCE_DIR;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) check = true;
    else if (std::strcmp(argv[i], "--noise") == 0) noise = true;
    else if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc) resources = argv[++i];
    else path = argv[i];
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: vantrel-post [--check] [--noise] [--resources DIR] FIXTURE\n");
    return 2;
  }
  postcard::Card card;
  std::string error;
  if (!postcard::load_card(path, &card, &error)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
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
