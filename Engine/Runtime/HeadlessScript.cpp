/*
 * Turns the text of a script into a list of commands, one for each line that still holds words
 * after its comment is cut off. The first word picks a branch, which checks the arguments and
 * fills the fields that its kind uses. A command is appended after its whole line has passed, and
 * the first bad line ends the parse. Lines are split twice over: into plain words for numbers and
 * keywords, and by a quote-aware splitter for paths and file names.
 */
#include "Engine/Runtime/HeadlessScript.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "Engine/Core/CharConv.h"
#include "Engine/Reflect/JsonFields.h"

namespace Engine {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ToLong(const std::string& s, long long& out) { return ParseNumber(s, out); }

// The finite test matters to callers that check for negatives: NaN < 0 is false, so a NaN would
// pass as a valid duration.
bool ToDouble(const std::string& s, double& out) { return ParseNumber(s, out) && std::isfinite(out); }

// Paths may contain spaces ("[Harrowmark] Game/Enemy Projectile Pool"): quoted arguments
// keep them together.
bool QuotedArguments(const std::string& rest, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    if (i >= rest.size()) break;
    // A quote opens an argument only at its first character; inside an unquoted word it is an
    // ordinary character. For "A B" C with the quotes in place, close is 4, substr(1, 3) gives A
    // B, and scanning resumes at 5. An empty pair of quotes yields one empty argument.
    if (rest[i] == '"') {
      std::size_t close = rest.find('"', i + 1);
      if (close == std::string::npos) return false;
      out.push_back(rest.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
      out.push_back(rest.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

}  // namespace

// Appends to `out` without clearing it, so after a failure it still holds the commands of the
// lines before the bad one.
bool ParseHeadlessScript(const std::string& text, const std::string& fileLabel, std::vector<ScriptCommand>& out,
                         std::string& error) {
  if (LooksLikeUtf16(text)) {
    error = fileLabel + ": the file is UTF-16 text; save it as UTF-8";
    return false;
  }
  // A byte order mark says only "UTF-8"; editors on some systems add one.
  std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
  std::string raw;
  std::uint64_t lineNumber = 0;
  while (std::getline(in, raw)) {
    // Counted before blank lines are skipped, so errors name the line an editor shows.
    ++lineNumber;
    // A comment starts at the first '#' outside quotes; one inside quotes belongs to a path.
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '"') quoted = !quoted;
      if (raw[i] == '#' && !quoted) {
        raw.erase(i);
        break;
      }
    }
    // Splitting on white space also drops the carriage return that getline leaves on files with
    // CRLF line ends.
    std::vector<std::string> w = Words(raw);
    if (w.empty()) continue;
    auto fail = [&](const std::string& reason) {
      error = fileLabel + ":" + std::to_string(lineNumber) + ": " + reason;
      return false;
    };
    ScriptCommand c;
    c.line = lineNumber;
    const std::string& name = w[0];
    // The text after the command word, unsplit, because `w` has already broken quoted paths at
    // their spaces.
    std::string rest = raw.substr(raw.find(name) + name.size());
    if (name == "frames") {
      c.kind = ScriptCommand::Kind::Frames;
      // The size test comes first: it guarantees that w[1] exists. Zero frames is accepted.
      if (w.size() != 2 || !ToLong(w[1], c.count) || c.count < 0) return fail("frames needs one whole number >= 0");
    } else if (name == "seconds") {
      c.kind = ScriptCommand::Kind::Seconds;
      if (w.size() != 2 || !ToDouble(w[1], c.seconds) || c.seconds < 0) return fail("seconds needs one number >= 0");
    } else if (name == "touch") {
      if (w.size() < 3) return fail("touch needs begin|move|end and a finger id");
      long long id = 0;
      // The upper bound also keeps the cast to int below from losing digits.
      if (!ToLong(w[2], id) || id < 0 || id > 1000000) return fail("touch needs a finger id >= 0");
      c.fingerId = static_cast<int>(id);
      if (w[1] == "begin" || w[1] == "move") {
        c.kind = w[1] == "begin" ? ScriptCommand::Kind::TouchBegin : ScriptCommand::Kind::TouchMove;
        double x = 0, y = 0;
        if (w.size() != 5 || !ToDouble(w[3], x) || !ToDouble(w[4], y)) return fail("touch " + w[1] + " needs ID X Y");
        // Pixels travel as 32-bit floats; beyond their range a conversion is undefined.
        constexpr double Largest = std::numeric_limits<float>::max();
        if (std::fabs(x) > Largest || std::fabs(y) > Largest)
          return fail("touch " + w[1] + " needs X and Y within the range of a 32-bit float");
        c.x = static_cast<float>(x);
        c.y = static_cast<float>(y);
      } else if (w[1] == "end") {
        c.kind = ScriptCommand::Kind::TouchEnd;
        if (w.size() != 3) return fail("touch end needs only a finger id");
      } else {
        return fail("touch needs begin, move or end, not " + QuoteText(w[1]));
      }
    } else if (name == "press" || name == "screenshot") {
      c.kind = name == "press" ? ScriptCommand::Kind::Press : ScriptCommand::Kind::Screenshot;
      if (!QuotedArguments(rest, c.arguments) || c.arguments.size() != 1)
        return fail(name + " needs exactly one " + (name == "press" ? "scene path" : "file name"));
    } else if (name == "focus") {
      c.kind = ScriptCommand::Kind::Focus;
      if (w.size() != 2 || (w[1] != "lost" && w[1] != "gained")) return fail("focus needs lost or gained");
      c.flag = w[1] == "gained";
    } else if (name == "app") {
      // Resume has no kind of its own: it is Pause with the flag false.
      c.kind = ScriptCommand::Kind::Pause;
      if (w.size() != 2 || (w[1] != "pause" && w[1] != "resume")) return fail("app needs pause or resume");
      c.flag = w[1] == "pause";
    } else if (name == "dump") {
      c.kind = ScriptCommand::Kind::Dump;
      // Any number of paths is accepted, including none.
      if (!QuotedArguments(rest, c.arguments)) return fail("unclosed quote");
    } else if (name == "quit") {
      c.kind = ScriptCommand::Kind::Quit;
      if (w.size() != 1) return fail("quit takes no arguments");
    } else {
      return fail("unknown command " + QuoteText(name));
    }
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace Engine
