// Shape models of the trainer: which lines they are measured on and how their spread is taken.
#include <gtest/gtest.h>

#include <vector>

#include "charsets.h"
#include "model.h"
#include "samples.h"

using namespace vantrel::train;

namespace {

// Samples of one class with varied features; shape0 (aspect, height, offset, width) given per sample.
Sample sampleOf(uint32_t cls, int k, uint8_t height, uint8_t offset, bool small) {
  Sample s;
  s.cls = cls;
  for (int i = 0; i < kFeatures; ++i) s.f[i] = static_cast<uint8_t>(60 + (i * 7 + k * 13) % 50);
  const uint8_t shape[4] = {20, height, offset, 18};
  for (int p = 0; p < 4; ++p) s.shape[p] = s.shape0[p] = shape[p];
  s.has0 = 1;
  s.small0 = small;
  return s;
}

struct Case {
  const char* name;
  bool italic, smallLines, clamped, pooled;
  uint8_t height;     // expected model value of the height
  bool narrowOffset;  // offset weight at the floor spread (2) rather than from the open side
};

TEST(ShapeModels, LinesAndSpreads) {
  const Case cases[] = {
      {"pooled lines, spread at the clamp by MAD", false, false, false, false, 66, true},
      {"lines with small letters", false, true, false, false, 60, true},
      {"spread from the open side", false, false, true, false, 66, false},
      {"italic keeps every line", true, true, true, false, 66, false},
      {"a size-pair member keeps every line and the MAD", false, true, true, true, 66, true},
  };
  for (const Case& c : cases) {
    std::vector<ClassDef> defs(1);
    defs[0].ch = U'l';
    defs[0].code = 'l';
    defs[0].italic = c.italic;
    std::vector<Sample> train;
    // 20 samples on lines with small letters (height 60), 24 on lines of capitals (height 66);
    // offsets pile at 0 with a tail of 4-9 (a quarter of them).
    for (int k = 0; k < 44; ++k) {
      const bool small = k < 20;
      train.push_back(sampleOf(0, k, small ? 60 : 66, k % 4 == 3 ? static_cast<uint8_t>(4 + k % 6) : 0, small));
    }
    Settings s;
    s.smallLineShapes = c.smallLines;
    s.clampedSpread = c.clamped;
    if (c.pooled) s.pooledShapes.assign(1, 1);
    const std::vector<ClassModel> m = trainModels(defs, train, s);
    ASSERT_TRUE(m[0].valid) << c.name;
    EXPECT_EQ(m[0].shape0[3], c.height) << c.name;
    EXPECT_EQ(m[0].shape0[5], 0) << c.name;  // offset value
    // Weight = shape scale / spread: 96 / 2 at the floor; from the open side the tail widens it.
    if (c.narrowOffset) {
      EXPECT_EQ(m[0].shape0[4], 48) << c.name;
    } else {
      EXPECT_LT(m[0].shape0[4], 24) << c.name;
    }
    // The first-pass model pools every line.
    EXPECT_EQ(m[0].shape[3], 66) << c.name;
  }
}

}  // namespace
