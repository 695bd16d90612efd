// Writer of recognition-dictionary images (big-endian), shared by the trainer and tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::dic {

struct Template {
    uint16_t lang = 0;
    std::array<uint8_t, 8> shape{};  // (weight, value) for aspect, height, offset, width
    uint16_t code = 0;
    uint16_t attr = 0;
    int16_t bias = 0;
    std::vector<uint8_t> mean;    // D
    std::vector<uint8_t> weight;  // A
    std::vector<int8_t> axes;     // A x D
    std::vector<uint8_t> order;   // D
};

struct Image {
    std::array<uint8_t, 4> id{{'T', 'S', 'T', '1'}};
    uint32_t word4 = 1;
    uint16_t dim = 58, axes = 1;
    std::array<uint16_t, 4> dir{{1, 1, 1, 1}}, mesh{{4, 4, 4, 4}}, cell{{10, 10, 10, 10}};
    uint16_t frame = 64, inner = 60, first_cap = 200, first_len = 32;
    std::array<uint16_t, 2> unused{{0, 0}};
    std::array<uint32_t, 512> rank{};
    std::string provenance;
    std::array<std::vector<Template>, 32> groups;
};

// Serialises an image; templates are padded or cut to D and A.
std::vector<uint8_t> write(const Image& img);

// Linear rank table t[i] = step * i.
std::array<uint32_t, 512> linear_rank(uint32_t step);

}  // namespace vantrel::dic
