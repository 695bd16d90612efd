// Class models (mean, principal axes, MQDF weights, shape model), the global
// first-stage order, the calibrated rank table and dictionary assembly.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "charsets.h"
#include "dic_writer.h"
#include "samples.h"

namespace vantrel::train {

constexpr int kDim = 90;
constexpr int kAxes = 12;

struct Settings {
    double beta = 3.0;            // residual variance h^2 = beta x mean minor eigenvalue
    double shapeScale = 96.0;     // shape weight = shapeScale / sigma
    double pairShapeScale = 0;    // the same for the members of a size pair (pooledShapes; 0: shapeScale)
    double italicShapeScale = 0;  // the same for the italic classes (0: shapeScale)
    double widthShapeScale =
        0;  // the same for the aspect and width of the upright classes outside the pairs (0: shapeScale)
    double rankScale = 40.0;       // rank r at genuine tail probability exp(-r / rankScale)
    bool secondPassShapes = true;  // two-pass dictionaries take their shape models from the second pass
    bool smallLineShapes = false;  // upright second-pass models from lines measured against small letters only
    bool clampedSpread = false;    // a median at the clamp bound takes its spread from the open side
    // Classes (by index) that the two options above apply to; empty: every class.
    std::vector<char> smallLineClasses;
    // Classes that the open-side spread applies to instead, when not empty.
    std::vector<char> clampedClasses;
    // Classes (by index) that keep second-pass models from every line with the plain spread even
    // with the two options above: the members of a size pair, which only height and offset tell apart.
    std::vector<char> pooledShapes;
    // Least spread of each shape parameter (aspect, height, offset, width) by class index; a class
    // past the end, or a floor of 0, keeps the plain least spread.
    std::vector<std::array<double, 4>> spreadFloors;
};

struct ClassModel {
    bool valid = false;
    int samples = 0;
    std::array<uint8_t, kDim> mean{};
    std::array<uint8_t, kAxes> weight{};
    std::array<int8_t, kAxes * kDim> axes{};
    std::array<uint8_t, 8> shape{};   // (weight, value) x 4 against the first pass
    std::array<uint8_t, 8> shape0{};  // the same against the baselines, for two-pass presets
    bool wide = false;
};

// Trains one model per class from the samples (indexed by class).
// The residual variance comes from *h2 when it is positive, else from the classes trained here
// (and is handed back there).
std::vector<ClassModel> trainModels(const std::vector<ClassDef>& defs, const std::vector<Sample>& train,
                                    const Settings& settings, double* h2 = nullptr);

// Features ranked by between-class over within-class variance, the first kDim of them.
std::vector<uint8_t> firstStageOrder(const std::vector<Sample>& train, size_t classes);

// Second-stage distance of a sample to a model, in the engine's integer arithmetic.
int32_t secondStageDistance(const ClassModel& m, const uint8_t* f);

// Rank thresholds from genuine distances: rank r at tail probability exp(-r / scale); above
// the knee the ranks climb `slope` times as fast, so that distances genuine characters seldom
// reach (those of non-characters) rank far above them.
std::array<uint32_t, 512> rankTable(std::vector<int32_t> genuine, double scale, double knee = 511, double slope = 1);

}  // namespace vantrel::train
