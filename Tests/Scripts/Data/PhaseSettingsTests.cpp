#include <gtest/gtest.h>

#include <limits>

#include "Scripts/Data/PhaseSettings.h"

namespace Harrowmark {
namespace {

struct EnemyCountCase {
  int starting;
  int extra;
  int wave;
  int expected;
};

TEST(PhaseSettings, GetEnemyCountGrowsPerWaveFromTheFirst) {
  constexpr int Max = std::numeric_limits<int>::max();
  constexpr int Min = std::numeric_limits<int>::min();
  const EnemyCountCase cases[] = {
      {7, 2, 1, 7},         // first wave
      {7, 2, 0, 7},         // waves before the first count as the first
      {7, 2, -3, 7},
      {7, 2, 3, 11},
      {14, 4, 3, 22},
      {0, 0, 1, 1},         // a wave always holds someone
      {3, -5, 3, 1},        // a hand-edited negative growth cannot empty a wave
      {7, 2, Min, 7},
      {Max, 1, 2, Max},     // saturates rather than wrapping to a one-enemy wave
      {1, Max, Max, Max},
      {1, Min, Max, 1},
  };
  for (const EnemyCountCase& c : cases) {
    PhaseSettings phase;
    phase.startingEnemiesPerWave = c.starting;
    phase.extraEnemiesEachWave = c.extra;
    EXPECT_EQ(phase.GetEnemyCount(c.wave), c.expected)
        << "starting " << c.starting << ", extra " << c.extra << ", wave " << c.wave;
  }
}

}  // namespace
}  // namespace Harrowmark
