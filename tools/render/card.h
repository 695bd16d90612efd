// Realistic business cards with invented people, companies and addresses.
#pragma once

#include "render/page.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::render {

enum class CardStyle { Japanese, JapaneseVertical, Latin };

struct Card {
    PageSpec pageSpec;
    // Field values as the card-field analysis should give them: "NAME", "COMPANY", "DEPARTMENT",
    // "TITLE", "ZIPCODE", "ADDRESS", "TEL", "FAX", "E-MAIL", "URL" (telephone numbers as digits).
    std::vector<std::pair<std::string, std::string>> fields;
};

// Invents a card from the seed and lays it out on a width x height card. With an empty font id
// a training font of the card's script is picked by the seed. False (and *error) when the
// font cannot be used.
bool makeCard(CardStyle style, uint64_t seed, int width, int height, const std::string& font, FontSet& fonts,
              Card* card, std::string* error);

// The sample card photo: a Japanese card on a darker table, slightly turned and keystoned.
bool sampleCard(FontSet& fonts, Card* card, std::string* error);

// The page of an invented card (makeCard with a font picked by the seed, then renderPage).
bool renderCard(CardStyle style, uint64_t seed, int width, int height, Page* page, std::string* error);

}  // namespace vantrel::render
