/*
 * Keeps the slowest frame of the current period and turns it into one line of text when the period
 * ends, then starts over.
 */
#include "Engine/Runtime/FrameWatch.h"

#include "Engine/Core/Format.h"

namespace Engine {

std::optional<std::string> FrameWatch::Record(double now, const Frame& frame) {
  // Negative means no frame was seen yet: the first one opens the period.
  if (periodStart < 0.0) periodStart = now;
  // Done before the period check, so the closing frame counts too.
  if (frame.total > worst.total) worst = frame;
  if (now - periodStart < period) return std::nullopt;
  auto ms = [](double seconds) { return static_cast<float>(seconds * 1000.0); };
  const double rest = worst.total - worst.tick - worst.paint - worst.swap;
  std::string report;
  FormatTo(report, "slowest frame of the last minute: {0:0.0} ms (", ms(worst.total));
  std::string part;
  FormatTo(part, "tick {0:0.0}, paint {1:0.0}, ", ms(worst.tick), ms(worst.paint));
  report += part;
  FormatTo(part, "swap {0:0.0}, other {1:0.0} ms)", ms(worst.swap), ms(rest > 0.0 ? rest : 0.0));
  report += part;
  periodStart = now;
  worst = Frame{};
  return report;
}

}  // namespace Engine
