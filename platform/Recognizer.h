#pragma once

#include <memory>

struct RecognitionDrivers;

// What reads card photos: the drivers a card's recognition request runs. The program's are
// the engine's; tests may give drivers that write a fixed result.
class Recognizer {
public:
    virtual ~Recognizer() = default;
    virtual std::shared_ptr<const RecognitionDrivers> drivers() = 0;
};
