#include <gtest/gtest.h>

#include "framework/rand.h"

namespace {

// Outputs of PCG-XSH-RR from the state 0x853c49e6748fea9b, worked out independently.
TEST(Pcg32, KnownOutputs) {
  framework::Pcg32 pcg(0x853c49e6748fea9bull);
  EXPECT_EQ(pcg.next_u32(), 0x152ca78du);
  EXPECT_EQ(pcg.next_u32(), 0x3eeae017u);
  EXPECT_EQ(pcg.next_u32(), 0xc010fd86u);
}

TEST(GenRange, SeededProcessGeneratorScalesIntoTheRange) {
  framework::srand(0x853c49e6748fea9bull);
  // 2 + 0x152ca78d × 2^-32 × 2, in double precision, then to float.
  EXPECT_EQ(framework::gen_range(2.0f, 4.0f), 2.1654253005981445f);
  framework::srand(0x853c49e6748fea9bull);
  EXPECT_EQ(framework::rand_u32(), 0x152ca78du);
  for (int i = 0; i < 1000; ++i) {
    const float v = framework::gen_range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
  // An empty range gives its bound.
  EXPECT_EQ(framework::gen_range(0.0f, 0.0f), 0.0f);
}

}  // namespace
