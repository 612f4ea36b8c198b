#pragma once
#include <array>

#include "Engine/Render/Picture.h"

namespace TestSupport {

// Colour statistics of a rectangle of a picture (pixels, top row first).
struct RegionStats {
  std::array<double, 3> mean{};
  double deviation = 0.0;  // root mean square distance from the mean colour, 0..441
  int distinctColours = 0;  // up to 256 counted
};
RegionStats Measure(const Engine::Picture& image, int x, int y, int width, int height);
inline RegionStats Measure(const Engine::Picture& image) { return Measure(image, 0, 0, image.width, image.height); }
// Distance between two regions' mean colours, 0..441.
double MeanDistance(const RegionStats& a, const RegionStats& b);

struct ImageDifference {
  int largest = 0;          // largest channel difference
  double mean = 0.0;        // mean channel difference
  double overFraction = 0;  // share of pixels with any channel off by more than the threshold
};
// Pictures of different sizes differ entirely (largest 255).
ImageDifference Compare(const Engine::Picture& a, const Engine::Picture& b, int threshold);

}  // namespace TestSupport
