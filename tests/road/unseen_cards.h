// The second held-out card set: cards laid out unlike the renderer's own cards and set only in
// faces that nothing trains or tunes on (ligatures on, vertical cards standing and across,
// vertical forms or upright dashes, light on dark, titles and departments on lines of their
// own, long mail and web addresses). Never tune on it: it only measures.
#pragma once

#include "render/card.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::road {

enum class UnseenGroup { JapaneseHorizontal, JapaneseVertical, Latin };

// The groups, as the reports name them, and whether the Japanese driver reads their cards.
struct UnseenGroupName {
    UnseenGroup group;
    const char *name;
    bool japaneseDriver;
};
inline constexpr UnseenGroupName kUnseenGroups[] = {
    {UnseenGroup::JapaneseHorizontal, "jp-horizontal", true},
    {UnseenGroup::JapaneseVertical, "jp-vertical", true},
    {UnseenGroup::Latin, "latin", false},
};

// The group's unseen faces, in the order the cards take them.
std::vector<std::string> unseenFaces(UnseenGroup group);

// Invents card `index` of a group from the seed, set in `font` (a line the face cannot show
// takes the first of `fallbacks` that can). *variant names its layout ("standing vert",
// "across upright-dashes light-on-dark", ...). False (and *error) when no face can set a line.
bool makeUnseenCard(UnseenGroup group, int index, uint64_t seed, const std::string &font,
                    const std::vector<std::string> &fallbacks, render::FontSet &fonts, render::Card *card,
                    std::string *variant, std::string *error);

// Cards per group and the seed of the set.
constexpr int kUnseenCardsPerGroup = 32;
constexpr uint64_t kUnseenSeed = 41001;

// The group's unseen faces that `fonts` opens.
std::vector<std::string> openedUnseenFaces(UnseenGroup group, render::FontSet &fonts);

// Card `index` of a group, clean or photo-like, rendered in the face, seed and degradation the set
// gives it (`faces` from openedUnseenFaces, not empty). *face names the face. False (and *error)
// when the card cannot be set or rendered. Another seed and other faces give fixture cards of the
// same kinds, laid out and degraded alike.
bool renderUnseenCard(UnseenGroup group, int index, bool photo, const std::vector<std::string> &faces,
                      render::FontSet &fonts, render::Card *card, render::Page *page, std::string *face,
                      std::string *variant, std::string *error, uint64_t seedBase = kUnseenSeed);

}  // namespace vantrel::road
