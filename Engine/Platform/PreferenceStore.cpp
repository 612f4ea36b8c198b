/*
 * Keeps integer and float preferences in two maps and moves them to and from a storage backend as
 * one JSON document. The constructor loads once; getters and setters then work on the maps alone,
 * and changes reach the storage only when Save writes everything. Loaded text is checked for
 * syntax, then for shape and number ranges. One bad entry rejects the whole text: the maps stay
 * empty, callers get their defaults, and the text is handed to the backend to keep.
 */
#include "Engine/Platform/PreferenceStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "Engine/Core/Log.h"

namespace Engine {

namespace {

// Floats as 32-bit numbers, so the file shows 0.45 rather than the double nearest to 0.45f.
using PreferenceJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Both names are part of the stored format: Parse refuses any other top-level member, so renaming
// one makes existing files unusable.
constexpr const char* IntsSection = "ints";
constexpr const char* FloatsSection = "floats";

// Text from the file (a key, the parser's last token) is cut so the message stays a line, and
// its control bytes are escaped so none reaches the terminal raw.
std::string Shown(std::string_view text, std::size_t longest = 80) {
  static const char hex[] = "0123456789abcdef";
  std::string shown;
  // `longest` counts bytes of the input, not of the result: an escaped byte takes four characters,
  // as a newline becomes \x0a.
  for (std::size_t i = 0; i < text.size() && i < longest; ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control bytes; the
    // cast lets UTF-8 text through unchanged.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != 0x7F) shown += text[i];
    else shown.append("\\x").append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
  }
  return text.size() <= longest ? shown : shown + "...";
}

// Checks the syntax and keeps the parser's own reason (with line and column) without any
// exception being thrown.
class SyntaxCheck : public nlohmann::json_sax<PreferenceJson> {
 public:
  // Two levels are all a preferences file has; a deep one is refused before it is built.
  static constexpr int MaximumNesting = 64;
  std::string error;
  int depth = 0;

  bool Open() {
    // Returning false from a handler stops the parser, so the 65th open level ends the check with
    // the reason already stored.
    if (++depth <= MaximumNesting) return true;
    error = "lists and objects nest more than " + std::to_string(MaximumNesting) + " levels deep";
    return false;
  }

  // Scalars of every kind pass here, since this pass judges syntax and depth; Parse checks the
  // types afterwards.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Open(); }
  bool key(string_t&) override { return true; }
  // Closing a level gives it back, so siblings do not add up: [[],[]] reaches a depth of 2, not 3.
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const PreferenceJson::exception& ex) override {
    // Drop the library's "[json.exception.parse_error.101] " tag; the rest reads well.
    std::string_view what = ex.what();
    if (std::size_t tagEnd = what.find("] "); what.starts_with('[') && tagEnd != std::string_view::npos) {
      what.remove_prefix(tagEnd + 2);
    }
    error = Shown(what, 240);
    return false;
  }
};

std::string Member(const char* section, const std::string& key) {
  return std::string("\"") + section + "\".\"" + Shown(key) + "\"";
}

// The parser stores non-negative whole numbers as unsigned and negative ones as signed. Unsigned
// is tested first because is_number_integer holds for both, and a huge unsigned value read as
// signed could turn negative. So 2147483647 and -2147483648 fit, 2147483648 does not, and 3.0 is
// refused as a float.
bool FitsInt(const PreferenceJson& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  }
  if (value.is_number_integer()) {
    auto number = value.get<std::int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
  }
  return false;
}

std::filesystem::path HomeFolder() {
  // An empty HOME counts as unset, and the user database is asked instead.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  // No home at all: the working folder is the only place left.
  return {};
}

}  // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceStorage> storage_) : storage(std::move(storage_)) { Load(); }

std::filesystem::path PreferenceStore::DefaultPath(std::string_view applicationFolder) {
  std::filesystem::path configFolder;
  // The base-directory rules ignore a relative XDG_CONFIG_HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    configFolder = xdg;
  } else {
    // With HOME set to /home/user this gives /home/user/.config; with no home at all it is the
    // relative path .config.
    configFolder = HomeFolder() / ".config";
  }
  return configFolder / std::filesystem::path(applicationFolder) / "preferences.json";
}

// Looks only among the integers: a key stored as a float gives the default here, although HasKey
// reports it.
int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  auto found = ints.find(key);
  return found != ints.end() ? found->second : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  auto found = floats.find(key);
  return found != floats.end() ? found->second : defaultValue;
}

bool PreferenceStore::HasKey(std::string_view key) const { return ints.contains(key) || floats.contains(key); }

void PreferenceStore::SetInt(std::string_view key, int value) {
  if (auto found = ints.find(key); found != ints.end()) {
    found->second = value;
  } else {
    ints.emplace(std::string(key), value);
  }
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
  // JSON has no form for NaN or infinity. The library would write null, and the next Load would
  // then reject the whole file because of that one entry.
  if (!std::isfinite(value)) {
    Log::Warning("Preference \"" + std::string(key) + "\" not set: the value is not a finite number");
    return;
  }
  if (auto found = floats.find(key); found != floats.end()) {
    found->second = value;
  } else {
    floats.emplace(std::string(key), value);
  }
}

// The same key can exist as an integer and as a float at once, so both maps are cleared of it.
void PreferenceStore::DeleteKey(std::string_view key) {
  if (auto found = ints.find(key); found != ints.end()) ints.erase(found);
  if (auto found = floats.find(key); found != floats.end()) floats.erase(found);
}

void PreferenceStore::DeleteAll() {
  ints.clear();
  floats.clear();
}

bool PreferenceStore::Save() {
  // A store without storage still works in memory: Load skips it silently, and only Save reports
  // the lack.
  if (!storage) {
    Log::Error("Could not save preferences: the store has no storage");
    return false;
  }
  if (storage->Write(Serialize())) return true;
  std::string reason = storage->LastError();
  Log::Error("Could not save preferences to '" + storage->Describe() + "': " + (reason.empty() ? "write failed" : reason));
  return false;
}

std::string PreferenceStore::Serialize() const {
  PreferenceJson document = PreferenceJson::object();
  // Both sections are written even when empty, though Parse also accepts a document that lacks
  // either.
  PreferenceJson& intValues = document[IntsSection] = PreferenceJson::object();
  for (const auto& [key, value] : ints) intValues[key] = value;
  PreferenceJson& floatValues = document[FloatsSection] = PreferenceJson::object();
  for (const auto& [key, value] : floats) floatValues[key] = value;
  // Replace rather than throw on a key that is not valid UTF-8.
  return document.dump(2, ' ', false, PreferenceJson::error_handler_t::replace) + "\n";
}

void PreferenceStore::Load() {
  if (!storage) return;
  std::optional<std::string> text = storage->Read();
  if (!text) return;
  // Parse fills these locals, not the members, because it may fail after adding some entries; the
  // members change only once the whole text has been accepted.
  IntMap parsedInts;
  FloatMap parsedFloats;
  std::string error = Parse(*text, parsedInts, parsedFloats);
  if (!error.empty()) {
    Log::Warning("Preferences file '" + storage->Describe() + "' is unusable (" + error +
                 "); using defaults and keeping the bad contents aside");
    storage->KeepCorrupt(*text);
    return;
  }
  ints = std::move(parsedInts);
  floats = std::move(parsedFloats);
}

// Returns an empty string on success, else the reason. The text is parsed twice: the first pass
// yields a readable error and limits the nesting, the second builds the tree. After a failure the
// two maps may be partly filled.
std::string PreferenceStore::Parse(std::string_view text, IntMap& parsedInts, FloatMap& parsedFloats) {
  SyntaxCheck check;
  if (!PreferenceJson::sax_parse(text, &check)) return check.error.empty() ? "not valid JSON" : check.error;
  // With exceptions switched off, a failure comes back as a discarded value, which is tested next.
  PreferenceJson document = PreferenceJson::parse(text, nullptr, false);
  if (document.is_discarded()) return "not valid JSON";
  if (!document.is_object()) return "the top level is not an object";

  // All top-level members are checked before any value is read, so the loops below can rely on
  // each section being an object.
  for (const auto& [name, section] : document.items()) {
    if (name != IntsSection && name != FloatsSection)
      return "unexpected member \"" + Shown(name) + "\" at the top level";
    if (!section.is_object()) return "\"" + name + "\" is not an object";
  }
  if (auto section = document.find(IntsSection); section != document.end()) {
    for (const auto& [key, value] : section->items()) {
      if (!FitsInt(value)) return Member(IntsSection, key) + " is not a 32-bit integer";
      parsedInts.emplace(key, value.get<int>());
    }
  }
  if (auto section = document.find(FloatsSection); section != document.end()) {
    for (const auto& [key, value] : section->items()) {
      // Whole numbers are accepted too, so 2 is read as 2.0; a string, a boolean or null rejects
      // the text.
      if (!value.is_number() || !std::isfinite(value.get<float>())) return Member(FloatsSection, key) + " is not a finite number";
      parsedFloats.emplace(key, value.get<float>());
    }
  }
  return {};
}

}  // namespace Engine
