/*
 * Reduces pictures to a few numbers that a test can compare with tolerances: colour statistics of
 * a rectangle, the distance between two such results, and a channel-by-channel difference of two
 * whole pictures.
 */
#include "Support/ImageChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace TestSupport {

RegionStats Measure(const Engine::Picture& image, int x0, int y0, int width, int height) {
  RegionStats s;
  x0 = std::clamp(x0, 0, image.width);
  y0 = std::clamp(y0, 0, image.height);
  int x1 = std::clamp(x0 + width, 0, image.width);
  int y1 = std::clamp(y0 + height, 0, image.height);
  double n = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
  // An empty rectangle, or one wholly past the right or bottom edge, returns all zeros instead of
  // dividing by zero.
  if (n <= 0) return s;
  std::unordered_set<int> colours;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      for (int c = 0; c < 3; ++c) s.mean[static_cast<std::size_t>(c)] += p[c];
      // Packs the three channels into one key; the cap keeps the set small on busy pictures.
      if (colours.size() < 256) colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
  for (double& m : s.mean) m /= n;
  double sum = 0.0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = image.Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        double d = p[c] - s.mean[static_cast<std::size_t>(c)];
        sum += d * d;
      }
    }
  // Divided by pixels, not channel values, so this is a distance in colour space: half black and
  // half white gives sqrt(3) * 127.5, about 220.8.
  s.deviation = std::sqrt(sum / n);
  s.distinctColours = static_cast<int>(colours.size());
  return s;
}

double MeanDistance(const RegionStats& a, const RegionStats& b) {
  double sum = 0.0;
  for (std::size_t c = 0; c < 3; ++c) sum += (a.mean[c] - b.mean[c]) * (a.mean[c] - b.mean[c]);
  return std::sqrt(sum);
}

ImageDifference Compare(const Engine::Picture& a, const Engine::Picture& b, int threshold) {
  ImageDifference d;
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
    d.largest = 255;
    d.mean = 255.0;
    d.overFraction = 1.0;
    return d;
  }
  double total = 0.0;
  std::size_t over = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
    int worst = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      int diff = std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c]));
      worst = std::max(worst, diff);
      total += diff;
    }
    d.largest = std::max(d.largest, worst);
    // A pixel counts once, by its worst channel: differences 3, 0 and 9 at threshold 5 add one
    // here but 12 to the total.
    if (worst > threshold) ++over;
  }
  d.mean = a.rgb.empty() ? 0.0 : total / static_cast<double>(a.rgb.size());
  d.overFraction = a.rgb.empty() ? 0.0 : static_cast<double>(over) / static_cast<double>(a.rgb.size() / 3);
  return d;
}

}  // namespace TestSupport
