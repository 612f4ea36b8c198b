/*
 * Moves field values between engine records and JSON, in both directions. A file goes through
 * ReadJsonFile, which loads the text, checks its structure and parses it; JsonFieldReader then
 * walks the tree as a FieldVisitor while a record's DescribeFields names the fields. The reader
 * keeps a stack of frames for the nested records and lists, collects errors and warnings instead
 * of stopping, and needs Finish after the last root field. JsonFieldWriter mirrors it with a stack
 * of pointers into the tree it fills. References to objects and assets are passed to a RefCodec,
 * since their meaning depends on the caller.
 */
#include "Engine/Reflect/JsonFields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "Engine/Core/CharConv.h"
#include "Engine/Core/Log.h"
#include "Engine/Reflect/Asset.h"

namespace Engine {

namespace {

// The phrases carry their own article because callers append them straight after "got ".
const char* TypeOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
  }
}

// Counts the floats the visitor's array holds, not the numbers in the file: a Quat has four here
// but is written as three angles.
int VectorSize(VectorKind kind) {
  switch (kind) {
    case VectorKind::Vec2: return 2;
    case VectorKind::Vec3: return 3;
    case VectorKind::Quat: return 4;
    case VectorKind::Rgba: return 4;
  }
  return 0;
}

// The stream's default six significant digits hide widening noise: 0.1f passed as a double prints
// as 0.1, not 0.10000000149.
std::string FormatNumber(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Whole numbers come as signed or unsigned 64-bit integers or as doubles; each is compared in
// its own type so that 4294967298 is not first wrapped to 2.
template <class T>
bool ReadWhole(const Json& value, T& out, std::string& reason, const char* typeText) {
  // `out` is set only on success, and a refusal leaves its explanation in `reason`.
  constexpr auto lo = std::numeric_limits<T>::min();
  constexpr auto hi = std::numeric_limits<T>::max();
  auto outOfRange = [&] {
    reason = DescribeValue(value) + " is out of range for " + typeText + " (" + std::to_string(lo) + " to " +
             std::to_string(hi) + ")";
    return false;
  };
  // Must come before the signed test, because nlohmann's is_number_integer is also true for
  // unsigned values. For an int, 4294967298 is compared with 2147483647 as 64-bit and refused.
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(hi)) return outOfRange();
    out = static_cast<T>(v);
    return true;
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    // The `v > 0` guard keeps a negative value from turning into a huge unsigned one in the upper
    // comparison. With an unsigned T, `lo` is 0, so -1 is refused by the first half.
    if (v < static_cast<std::int64_t>(lo) || (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(hi)))
      return outOfRange();
    out = static_cast<T>(v);
    return true;
  }
  if (value.is_number_float()) {
    double d = value.get<double>();
    // 3.0 passes as 3, while 3.5 is refused rather than rounded.
    if (!std::isfinite(d) || d != std::floor(d)) {
      reason = "expected a whole number, got " + DescribeValue(value);
      return false;
    }
    // The limits of both 32-bit types used here are exact as doubles, so this comparison loses
    // nothing and the cast below stays in range.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return outOfRange();
    out = static_cast<T>(d);
    return true;
  }
  reason = std::string("expected a whole number, got ") + TypeOf(value);
  return false;
}

}  // namespace

// Accepts integers as well as decimals; `out` keeps its old value on failure, which the other
// overloads rely on too.
bool ReadNumber(const Json& value, double& out, std::string& reason) {
  if (!value.is_number()) {
    reason = std::string("expected a number, got ") + TypeOf(value);
    return false;
  }
  double d = value.get<double>();
  if (!std::isfinite(d)) {
    reason = DescribeValue(value) + " is not a finite number";
    return false;
  }
  out = d;
  return true;
}

// Reads as a double first, so the range can be judged before narrowing.
bool ReadNumber(const Json& value, float& out, std::string& reason) {
  double d = 0.0;
  if (!ReadNumber(value, d, reason)) return false;
  // Beyond the largest float a conversion would give infinity (or be undefined).
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
    reason = DescribeValue(value) + " is out of range for a 32-bit float";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool ReadNumber(const Json& value, int& out, std::string& reason) {
  return ReadWhole(value, out, reason, "a whole number");
}

bool ReadNumber(const Json& value, std::uint32_t& out, std::string& reason) {
  return ReadWhole(value, out, reason, "an unsigned 32-bit number");
}

bool ReadNumbers(const Json& value, std::size_t count, float* out, std::string& reason) {
  if (!value.is_array() || value.size() != count) {
    reason = "expected a list of " + std::to_string(count) + " numbers, got " +
             (value.is_array() ? std::to_string(value.size()) + " values" : std::string(TypeOf(value)));
    return false;
  }
  // Elements are parsed into a local array so that a bad third number does not leave `out` half
  // overwritten. `out` needs room for `count` floats, up to four.
  float parsed[4] = {};
  for (std::size_t i = 0; i < count && i < 4; ++i) {
    if (!ReadNumber(value[i], parsed[i], reason)) {
      // Puts the position in front of the inner reason, as in "element 1: expected a number, got a
      // string".
      reason = "element " + std::to_string(i) + ": " + reason;
      return false;
    }
  }
  std::copy(parsed, parsed + std::min<std::size_t>(count, 4), out);
  return true;
}

// Goes through the float's decimal text and reads that back as a double. Widening 0.1f directly
// would put 0.10000000149011612 in the file.
Json FloatToJson(float value) {
  // JSON has no notation for NaN or infinity; the reader's VisitFloat treats the null as "leave
  // the value alone".
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  auto result = ToChars(buffer, buffer + sizeof buffer, value);
  double d = 0.0;
  FromChars(buffer, result.ptr, d);
  return Json(d == 0.0 ? 0.0 : d);  // no "-0.0" in files and dumps
}

// Line and column start at 1, and the column counts bytes. For the text "{", newline, two spaces,
// "x", offset 4 passes one newline and two spaces and gives 2:3.
std::string DescribeParseError(std::string_view file, std::string_view text, std::size_t byteOffset,
                               std::string_view reason) {
  std::size_t line = 1, column = 1;
  // An offset past the end stops at the last position of the text, so an error at the end of input
  // still gets a place.
  for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + std::string(reason);
}

namespace {

// Length of the UTF-8 sequence at `text[i]`, or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
  // such as 0x80 matches no pattern and gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
  // inside the view.
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

// State of one open bracket. The keys are views into the scanned text, so they must not outlive
// it.
struct Nesting {
  bool object = false;
  bool expectKey = false;
  std::unordered_set<std::string_view> keys;
};

// One pass over the text before the parser builds anything: the nesting depth (refused past
// the limit) and keys given twice in one object (warned about). It reads only as much of the
// grammar as those need; the parser that follows judges everything else.
bool ScanStructure(std::string_view file, std::string_view text, std::string& error) {
  std::vector<Nesting> levels;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // A backslash skips the byte after it too, so an escaped quote does not end the string.
      std::size_t end = i + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (end >= text.size()) return true;  // unterminated: the parser names it
      std::string_view token = text.substr(i + 1, end - i - 1);
      // A string is a key only as the first one after "{" or a comma inside an object. Clearing
      // expectKey keeps the string value after the colon from being counted as a key.
      if (!levels.empty() && levels.back().object && levels.back().expectKey) {
        Nesting& top = levels.back();
        top.expectKey = false;
        if (!top.keys.insert(token).second)
          Log::Warning(DescribeParseError(file, text, i, "the key " + QuoteText(token) +
                                                             " is given twice in one object; the last one is used"));
      }
      // Leaves `i` on the closing quote; the loop's increment steps past it.
      i = end;
    } else if (c == '/' && i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
      // Comments are skipped whole so that brackets and quotes inside them do not disturb the
      // depth or the keys. ParseJson lets the parser ignore them as well.
      const bool line = text[i + 1] == '/';
      std::size_t end = line ? text.find('\n', i + 2) : text.find("*/", i + 2);
      // Either a line comment ends the text or a block comment is not closed; in both cases no
      // structure is left to scan.
      if (end == std::string_view::npos) return true;
      i = line ? end : end + 1;
    } else if (c == '{' || c == '[') {
      // Tested before the push, so exactly MaximumJsonNesting open levels are allowed and the next
      // bracket is refused.
      if (levels.size() >= static_cast<std::size_t>(MaximumJsonNesting)) {
        error = DescribeParseError(file, text, i,
                                   "lists and objects nest more than " + std::to_string(MaximumJsonNesting) +
                                       " levels deep; no file needs that many");
        return false;
      }
      // An object starts out expecting a key; a list never does, so its strings are not checked
      // for repeats.
      levels.push_back({c == '{', c == '{', {}});
    } else if (c == '}' || c == ']') {
      // A surplus closing bracket is passed over here and left for the parser to report.
      if (!levels.empty()) levels.pop_back();
    } else if (c == ',' && !levels.empty() && levels.back().object) {
      levels.back().expectKey = true;
    }
  }
  return true;
}

// The parser's reason quotes the token it stopped at, which may be a megabyte of digits or
// carry bytes a terminal acts on (it escapes only those below 0x20 itself).
std::string Bounded(const std::string& reason) {
  constexpr std::size_t Limit = 200;
  std::string out;
  std::size_t i = 0;
  // The limit is on the escaped output and is tested before each byte. One escape adds four bytes,
  // so `out` may reach 203.
  for (; i < reason.size() && out.size() < Limit; ++i) {
    const auto byte = static_cast<unsigned char>(reason[i]);
    if (byte >= 0x20 && byte != 0x7F) {
      out += reason[i];
      continue;
    }
    static const char hex[] = "0123456789abcdef";
    out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
  }
  // The whole reason fitted, so it is returned without the cut mark.
  if (i == reason.size()) return out;
  std::size_t cut = std::min(Limit, out.size());
  while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
  return out.substr(0, cut) + "... (cut)";
}
}  // namespace

// Makes text from a file printable in a message: quoted, escaped and shortened to at most `limit`
// source bytes.
std::string QuoteText(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Utf8Length(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    // Printable ASCII and complete multi-byte sequences are copied as they are; control
    // characters, DEL and bytes that are not UTF-8 go to the escape branch.
    const bool plain = length > 1 || (length == 1 && byte >= 0x20 && byte != 0x7F);
    // Measured in source bytes, and a character that would cross the limit is left out whole. With
    // a limit of 4, "abcé" stops after "abc", because the two-byte é would end at 5.
    if (i + std::max<std::size_t>(length, 1) > limit) break;
    if (plain) {
      if (byte == '"' || byte == '\\') out += '\\';
      out.append(text.substr(i, length));
      i += length;
    } else {
      static const char hex[] = "0123456789abcdef";
      if (byte == '\n') out += "\\n";
      else if (byte == '\t') out += "\\t";
      else if (byte == '\r') out += "\\r";
      else out.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
      ++i;
    }
  }
  out += '"';
  // The dots go inside the closing quote and the full size after it: the five-byte "abcé" with a
  // limit of 4 ends as "abc..." (5 bytes).
  if (i < text.size()) out.insert(out.size() - 1, "...").append(" (" + std::to_string(text.size()) + " bytes)");
  return out;
}

// Without a byte order mark it shows as an ASCII character beside a zero byte.
bool LooksLikeUtf16(std::string_view text) {
  if (text.size() < 2) return false;
  auto b0 = static_cast<unsigned char>(text[0]), b1 = static_cast<unsigned char>(text[1]);
  auto ascii = [](unsigned char b) { return b == '{' || b == '[' || b == ' ' || b == '\n' || b == '\r' || b == '\t'; };
  // The first two tests are the byte order marks; the others catch files such as "{" followed by a
  // zero byte, in either byte order.
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && ascii(b1)) || (b1 == 0 && ascii(b0));
}

// Quoting adds just two bytes to a plain key, so speed comes back bare, while a"b grows from three
// bytes to six and is shown quoted.
std::string ShownKey(std::string_view key) {
  std::string quoted = QuoteText(key);
  return quoted.size() == key.size() + 2 ? std::string(key) : quoted;
}

// Lists and objects are described by their size, not their contents, which keeps a message to one
// short line.
std::string DescribeValue(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return QuoteText(value.get_ref<const std::string&>());
    case Json::value_t::array: return "a list of " + std::to_string(value.size()) + " values";
    case Json::value_t::object: return "an object with " + std::to_string(value.size()) + " fields";
    case Json::value_t::binary: return "binary data";
    default: return value.dump();  // a number, true, false or null: short by nature
  }
}

bool ParseJson(std::string_view file, std::string_view text, Json& out, std::string& error) {
  // Removed before anything counts bytes, so the reported columns start at the first visible
  // character.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark says only "UTF-8"
  if (LooksLikeUtf16(text)) {
    error = std::string(file) + ": the file is UTF-16 text; save it as UTF-8";
    return false;
  }
  // Has to run before the parser, because it is what bounds the nesting the parser will meet.
  if (!ScanStructure(file, text, error)) return false;
  try {
    out = Json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    return true;
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: reason".
    auto colon = what.find(": ", what.find("parse error"));
    // Drops the library's own position, since DescribeParseError adds file, line and column; a
    // message without that pattern is kept whole.
    std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
    // The library counts bytes from 1, so its byte 1 is offset 0 here; 0 stays 0.
    std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
    error = DescribeParseError(file, text, at, "malformed JSON: " + Bounded(reason));
    return false;
  } catch (const Json::exception& e) {
    // Numbers such as 1e400 that no double holds.
    error = std::string(file) + ": malformed JSON: " + Bounded(e.what());
    return false;
  }
}

namespace {
// One decimal is kept: 1572864 bytes gives "1.5 MB".
std::string Megabytes(std::uintmax_t bytes) {
  std::ostringstream s;
  s.precision(1);
  s << std::fixed << static_cast<double>(bytes) / (1024.0 * 1024.0) << " MB";
  return s.str();
}


// Null means "go on and try to open it". That covers regular files and also missing ones, which
// then fail in the open.
const char* NonRegularKind(std::filesystem::file_type type) {
  switch (type) {
    case std::filesystem::file_type::fifo: return "a FIFO";
    case std::filesystem::file_type::character: return "a character device";
    case std::filesystem::file_type::block: return "a block device";
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::socket: return "a socket";
    default: return nullptr;
  }
}
}  // namespace

bool ReadTextFile(const std::filesystem::path& path, std::string_view label, std::string& out, std::string& error,
                  FileLimit limit) {
  std::error_code ec;
  // Opening a FIFO that nothing writes to would wait for ever; a device may never end.
  if (const char* kind = NonRegularKind(std::filesystem::status(path, ec).type())) {
    error = std::string(label) + ": is " + kind + ", not a regular file";
    return false;
  }
  // This call sets `ec` afresh, so the test below judges the size query and not the earlier status
  // call.
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    error = std::string(label) + ": cannot be read";
    return false;
  }
  // Checked before the buffer is allocated, so an oversized file costs no memory.
  if (size > limit.bytes) {
    error = std::string(label) + ": the file is " + Megabytes(size) + ", more than the " + Megabytes(limit.bytes) +
            " allowed for " + limit.kind;
    return false;
  }
  out.assign(static_cast<std::size_t>(size), '\0');
  in.read(out.data(), static_cast<std::streamsize>(size));
  // The file may have shrunk since its size was taken; trimming to the bytes really read leaves no
  // zero padding at the end.
  out.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

// Messages name the file by `label`; `path` is used only to open it.
bool ReadJsonFile(const std::filesystem::path& path, std::string_view label, Json& out, std::string& error,
                  FileLimit limit) {
  std::string text;
  if (!ReadTextFile(path, label, text, error, limit)) return false;
  return ParseJson(label, text, out, error);
}

// ---- RefCodec defaults: assets by resource path ----

Json RefCodec::EncodeAssetRef(const AssetRefSlot& slot) {
  const Asset* a = slot.Target();
  if (!a) return nullptr;
  return a->ResourcePath();
}

// This default can clear a slot and nothing more, as it has nowhere to look up a resource path.
bool RefCodec::DecodeAssetRef(const Json& value, AssetRefSlot& slot, std::string& error) {
  if (value.is_null()) {
    slot.Clear();
    return true;
  }
  error = "asset references cannot be read here";
  return false;
}

// ---- Reader ----

JsonFieldReader::JsonFieldReader(const Json& root, std::string fileName, RefCodec* refCodec, std::string prefix)
    : file(std::move(fileName)), codec(refCodec) {
  // Lookup adds the dot itself, so "player." is stored as "player" and a field becomes
  // "player.speed".
  if (!prefix.empty() && prefix.back() == '.') prefix.pop_back();
  // The root frame is pushed even when the root is not an object. Lookup then finds nothing in it,
  // so the fields keep their values and one error is reported, not one for each field. The frame
  // points at `root`, which must outlive the reader.
  stack.push_back({&root, std::move(prefix), {}, true});
  if (!root.is_object()) Error(stack.back().path, std::string("expected an object, got ") + TypeOf(root));
}

void JsonFieldReader::Error(const std::string& path, std::string_view reason) {
  // Only records the message; the visit goes on, so one load can report several bad fields.
  errors.push_back(file + ": field '" + path + "': " + std::string(reason));
}

void JsonFieldReader::Warn(const std::string& path, std::string_view reason) {
  warnings.push_back(file + ": field '" + path + "': " + std::string(reason));
}

// Finds the node for a field and builds its full path for messages. The path is set even when the
// result is null.
const Json* JsonFieldReader::Lookup(std::string_view name, std::string& path) {
  Frame& top = stack.back();
  // An empty name stands for the current list element, whose frame already holds its node and
  // path.
  if (name.empty()) {
    path = top.path;
    return top.node;
  }
  path = top.path.empty() ? std::string(name) : top.path + "." + std::string(name);
  // Noted even when the key is absent, because CheckUnknown compares the file's keys with the
  // names asked for.
  if (top.isRecord) top.visited.emplace_back(name);
  if (!top.node || !top.node->is_object()) return nullptr;
  auto it = top.node->find(name);
  if (it == top.node->end()) return nullptr;
  return &*it;
}

void JsonFieldReader::CheckUnknown(const Frame& frame) {
  if (!frame.node || !frame.node->is_object()) return;
  for (auto it = frame.node->begin(); it != frame.node->end(); ++it) {
    // Compares the raw key; the quoted form made below is for display only.
    if (std::find(frame.visited.begin(), frame.visited.end(), it.key()) != frame.visited.end()) continue;
    std::string key = ShownKey(it.key());
    std::string path = frame.path.empty() ? key : frame.path + "." + key;
    Warn(path, "unknown field, ignored");
  }
}

// Call once the root's fields have been visited. Nested records are checked in EndRecord, but
// nothing ends the root.
void JsonFieldReader::Finish() {
  if (!stack.empty()) CheckUnknown(stack.front());
}

void JsonFieldReader::VisitBool(std::string_view name, bool& value) {
  std::string path;
  const Json* j = Lookup(name, path);
  // An absent or null field keeps the value it had, so defaults set beforehand survive.
  if (!j || j->is_null()) return;
  if (!j->is_boolean()) return Error(path, std::string("expected true or false, got ") + TypeOf(*j));
  value = j->get<bool>();
}

namespace {
// Returns the nearest limit and adds a warning: 5 against Range(0, 1) becomes 1. A value equal to
// a limit passes without one.
template <class T>
T ApplyLimits(T v, const FieldLimits& limits, const std::string& path, std::vector<std::string>& warnings,
              const std::string& file) {
  // Compared in the field's own type: 0.01f is at the minimum 0.01, not below it.
  if (limits.hasMin && v < static_cast<T>(limits.min)) {
    warnings.push_back(file + ": field '" + path + "': " + FormatNumber(static_cast<double>(v)) +
                       " is below the minimum " + FormatNumber(limits.min) + ", clamped");
    return static_cast<T>(limits.min);
  }
  if (limits.hasMax && v > static_cast<T>(limits.max)) {
    warnings.push_back(file + ": field '" + path + "': " + FormatNumber(static_cast<double>(v)) +
                       " is above the maximum " + FormatNumber(limits.max) + ", clamped");
    return static_cast<T>(limits.max);
  }
  return v;
}
}  // namespace

void JsonFieldReader::VisitInt(std::string_view name, int& value, const FieldLimits& limits) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return;
  // Read into a local first, so a bad number leaves the field's current value in place.
  int read = 0;
  std::string reason;
  if (!ReadNumber(*j, read, reason)) return Error(path, reason);
  value = ApplyLimits(read, limits, path, warnings, file);
}

void JsonFieldReader::VisitFloat(std::string_view name, float& value, const FieldLimits& limits) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return;
  float read = 0.0f;
  std::string reason;
  if (!ReadNumber(*j, read, reason)) return Error(path, reason);
  value = ApplyLimits(read, limits, path, warnings, file);
}

void JsonFieldReader::VisitString(std::string_view name, std::string& value) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return;
  if (!j->is_string()) return Error(path, std::string("expected text, got ") + TypeOf(*j));
  value = j->get<std::string>();
}

void JsonFieldReader::VisitVector(std::string_view name, float* values, VectorKind kind) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return;
  int n = VectorSize(kind);
  std::size_t size = j->is_array() ? j->size() : 0;
  // Rotations are written as Euler degrees; colours may leave out alpha.
  bool euler = kind == VectorKind::Quat && size == 3;
  bool noAlpha = kind == VectorKind::Rgba && size == 3;
  // The message asks for three numbers for a rotation, although four raw components are accepted
  // too.
  if (!j->is_array() || (size != static_cast<std::size_t>(n) && !euler && !noAlpha))
    return Error(path, "expected a list of " + std::to_string(kind == VectorKind::Quat ? 3 : n) + " numbers, got " +
                           (j->is_array() ? std::to_string(size) + " values" : std::string(TypeOf(*j))));
  // The last 1 is the default alpha: a colour given as [1, 0.5, 0] is read as 1, 0.5, 0, 1.
  float parsed[4] = {0, 0, 0, 1};
  std::string reason;
  if (!ReadNumbers(*j, size, parsed, reason)) return Error(path, reason);
  if (euler) {
    Quat q = Quat::Euler(parsed[0], parsed[1], parsed[2]);
    values[0] = q.x, values[1] = q.y, values[2] = q.z, values[3] = q.w;
    return;
  }
  for (int i = 0; i < n; ++i) values[i] = parsed[i];
  if (kind == VectorKind::Quat) {
    // Components typed or rounded in a file rarely have unit length exactly, so the four-number
    // form is normalised before use.
    Quat q = Normalized(Quat{values[0], values[1], values[2], values[3]});
    values[0] = q.x, values[1] = q.y, values[2] = q.z, values[3] = q.w;
  }
}

void JsonFieldReader::VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return;
  if (j->is_string()) {
    const std::string& text = j->get_ref<const std::string&>();
    // A name's position in the table is its enum value, so reordering the table changes what
    // existing names load as.
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == text) {
        value = static_cast<int>(i);
        return;
      }
    std::string known;
    for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    return Error(path, "unknown value " + QuoteText(text) + " (expected one of " + known + ")");
  }
  // A whole number is taken as an index, so three names allow 0 to 2. A 2.0 is a decimal to the
  // parser and falls through to the error below.
  if (j->is_number_integer()) {
    int v = 0;
    std::string reason;
    if (!ReadNumber(*j, v, reason)) return Error(path, reason);
    if (v < 0 || static_cast<std::size_t>(v) >= names.size()) return Error(path, "value out of range");
    value = v;
    return;
  }
  Error(path, std::string("expected a name, got ") + TypeOf(*j));
}

void JsonFieldReader::VisitObjectRef(std::string_view name, ObjectRefSlot& slot) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j) return;
  // Null has a meaning here, unlike for plain fields: it empties the reference, while an absent
  // key leaves it alone.
  if (j->is_null()) {
    slot.Clear();
    return;
  }
  std::string reason;
  if (!codec || !codec->DecodeObjectRef(*j, slot, reason)) Error(path, reason.empty() ? "reference not allowed here" : reason);
}

void JsonFieldReader::VisitAssetRef(std::string_view name, AssetRefSlot& slot) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j) return;
  std::string reason;
  if (!codec) {
    // Without a codec a null passes quietly and the slot keeps its target; with one, the codec
    // receives the null itself.
    if (!j->is_null()) Error(path, "asset references cannot be read here");
    return;
  }
  if (!codec->DecodeAssetRef(*j, slot, reason)) Error(path, reason);
}

// On false, Field() skips both DescribeFields and EndRecord, so no frame may be pushed on those
// paths.
bool JsonFieldReader::BeginRecord(std::string_view name) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return false;
  if (!j->is_object()) {
    Error(path, std::string("expected an object, got ") + TypeOf(*j));
    return false;
  }
  stack.push_back({j, path, {}, true});
  return true;
}

void JsonFieldReader::EndRecord() {
  // Must come before the pop, which destroys the frame holding the visited names.
  CheckUnknown(stack.back());
  stack.pop_back();
}

bool JsonFieldReader::BeginList(std::string_view name, std::size_t& count) {
  std::string path;
  const Json* j = Lookup(name, path);
  if (!j || j->is_null()) return false;
  if (!j->is_array()) {
    Error(path, std::string("expected a list, got ") + TypeOf(*j));
    return false;
  }
  // Field() resizes its vector to this count, so the file's list replaces the old length; an empty
  // list empties the vector.
  count = j->size();
  stack.push_back({j, path, {}, false});
  return true;
}

void JsonFieldReader::BeginElement(std::size_t index) {
  const Frame& list = stack.back();
  // Gives paths such as "waves[2]". The new frame is built in full before push_back runs, so
  // `list` is not used after the stack has grown.
  stack.push_back({&(*list.node)[index], list.path + "[" + std::to_string(index) + "]", {}, false});
}

void JsonFieldReader::SkipRunTimeState(std::string_view name) {
  std::string path;
  // Lookup also marks the name as visited, so the key gets this warning and not a second one as an
  // unknown field.
  if (Lookup(name, path)) Warn(path, "run-time state, not read from files; ignored");
}

void JsonFieldReader::EndElement() { stack.pop_back(); }
void JsonFieldReader::EndList() { stack.pop_back(); }

// ---- Writer ----

JsonFieldWriter::JsonFieldWriter(Json& root, RefCodec* refCodec, bool withReadOnly)
    : codec(refCodec), readOnly(withReadOnly) {
  // An existing object is kept, so keys already in it stay unless a field of the same name
  // overwrites them.
  if (!root.is_object()) root = Json::object();
  stack.push_back(&root);
}

// A missing key is created on access, and an empty name gives the node BeginElement put on top.
Json& JsonFieldWriter::Slot(std::string_view name) {
  Json& top = *stack.back();
  if (name.empty()) return top;
  return top[std::string(name)];
}

void JsonFieldWriter::VisitBool(std::string_view name, bool& value) { Slot(name) = value; }
void JsonFieldWriter::VisitInt(std::string_view name, int& value, const FieldLimits&) { Slot(name) = value; }
void JsonFieldWriter::VisitFloat(std::string_view name, float& value, const FieldLimits&) {
  Slot(name) = FloatToJson(value);
}
void JsonFieldWriter::VisitString(std::string_view name, std::string& value) { Slot(name) = value; }

void JsonFieldWriter::VisitVector(std::string_view name, float* values, VectorKind kind) {
  Json array = Json::array();
  if (kind == VectorKind::Quat) {
    // Saved as three angles, the form that JsonFieldReader::VisitVector turns back with
    // Quat::Euler.
    Vec3 e = Quat{values[0], values[1], values[2], values[3]}.EulerAngles();
    array = {FloatToJson(e.x), FloatToJson(e.y), FloatToJson(e.z)};
  } else {
    for (int i = 0; i < VectorSize(kind); ++i) array.push_back(FloatToJson(values[i]));
  }
  Slot(name) = std::move(array);
}

void JsonFieldWriter::VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) Slot(name) = std::string(names[value]);
  else Slot(name) = value;
}

void JsonFieldWriter::VisitObjectRef(std::string_view name, ObjectRefSlot& slot) {
  Slot(name) = codec ? codec->EncodeObjectRef(slot) : Json(nullptr);
}

void JsonFieldWriter::VisitAssetRef(std::string_view name, AssetRefSlot& slot) {
  // An asset can be written without a codec because it carries its own path; an object reference
  // in that case becomes null.
  Slot(name) = codec ? codec->EncodeAssetRef(slot) : (slot.Target() ? Json(slot.Target()->ResourcePath()) : Json(nullptr));
}

bool JsonFieldWriter::BeginRecord(std::string_view name) {
  Json& s = Slot(name);
  // Starts from an empty object, so nothing from an earlier value under this name remains.
  s = Json::object();
  stack.push_back(&s);
  return true;
}

void JsonFieldWriter::EndRecord() { stack.pop_back(); }

bool JsonFieldWriter::BeginList(std::string_view name, std::size_t& count) {
  Json& s = Slot(name);
  s = Json::array();
  // All elements are created up front: BeginElement stacks pointers to them, and growing the array
  // later could move them.
  for (std::size_t i = 0; i < count; ++i) s.push_back(nullptr);
  stack.push_back(&s);
  return true;
}

void JsonFieldWriter::BeginElement(std::size_t index) { stack.push_back(&(*stack.back())[index]); }
void JsonFieldWriter::EndElement() { stack.pop_back(); }
void JsonFieldWriter::EndList() { stack.pop_back(); }

void JsonFieldWriter::VisitReadOnly(std::string_view name, double value) {
  Slot(name) = std::isfinite(value) ? Json(value) : Json(nullptr);
  // ReadOnly() widens floats to double, so 0.1f arrives as 0.10000000149011612. A value that
  // survives the trip through float is rewritten by FloatToJson; a double such as 0.1 does not,
  // and keeps its full precision.
  if (std::isfinite(value) && value == static_cast<double>(static_cast<float>(value)))
    Slot(name) = FloatToJson(static_cast<float>(value));
}
void JsonFieldWriter::VisitReadOnlyInteger(std::string_view name, long long value) { Slot(name) = value; }
void JsonFieldWriter::VisitReadOnlyText(std::string_view name, std::string_view value) { Slot(name) = std::string(value); }
void JsonFieldWriter::VisitReadOnlyBool(std::string_view name, bool value) { Slot(name) = value; }

}  // namespace Engine
