/*
 * Builds the asset folders that balance variants are played from. The baseline uses the base
 * folder itself; another variant gets a full copy, in which the patched settings files replace the
 * shipped ones. A patch is merged into the shipped JSON, and both results are loaded as the game's
 * record type, so that problems the patch brings in refuse the variant before its file is written.
 * Names are validated and a folder's contents digested here too, for the records of a sweep.
 */
#include "Tools/harrowmark-sim/Variant.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Engine/Resources/Resources.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Data/WeaponSettings.h"

namespace Harrowmark {

namespace {

using Json = nlohmann::json;

// Extends the dotted path used in messages; at the top level, where the path is empty, no dot is
// put in front.
std::string Child(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Accepts plain decimal positions such as "0" or "12", but not "01", "-1" or "1a". Nine digits at
// most keep the number from overflowing.
bool ElementIndex(const std::string& key, std::size_t& index) {
  if (key.empty() || key.size() > 9) return false;
  auto r = std::from_chars(key.data(), key.data() + key.size(), index);
  return r.ec == std::errc() && r.ptr == key.data() + key.size() && (key.size() == 1 || key[0] != '0');
}

// What loading `json` as a record of type T reports: errors and warnings, each naming the field.
template <class T>
void LoadAs(const Json& json, const std::string& label, Engine::Resources& resources,
            std::vector<std::string>& problems) {
  T record;
  std::vector<std::string> errors, warnings;
  Engine::LogCapture quiet;  // referenced assets may log; the problems are collected here
  Engine::LoadSettingsFromJson(record, json, label, &resources, errors, warnings);
  problems.insert(problems.end(), errors.begin(), errors.end());
  problems.insert(problems.end(), warnings.begin(), warnings.end());
}

bool ReadJson(const std::filesystem::path& file, const std::string& label, Json& out, std::string& error) {
  return Engine::ReadJsonFile(file, label, out, error, Engine::Resources::SettingsFileLimit);
}

bool WriteJson(const std::filesystem::path& file, const Json& json, std::string& error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << json.dump(2) << "\n";
  if (!out) return error = "cannot write " + file.string(), false;
  return true;
}

// One settings file of the variant: patched, checked against what the shipped file itself
// reports (a problem the shipped asset already has is not the patch's), and written.
template <class T>
bool PatchSettings(const BalanceVariant& variant, const Json& patch, std::string_view resourcePath,
                   const std::filesystem::path& baseAssets, Engine::Resources& resources,
                   std::vector<std::string>& errors) {
  const std::string label = std::string(resourcePath) + ".json";
  const std::string prefix = "variant " + variant.name + " (" + variant.patchFile.string() + "): ";
  Json shipped;
  std::string error;
  if (!ReadJson(baseAssets / label, label, shipped, error)) return errors.push_back(prefix + error), false;
  // A copy, since the shipped JSON is needed unchanged for the comparison below, and a merge that
  // fails midway leaves its target partly changed.
  Json patched = shipped;
  if (!ApplyMergePatch(patched, patch, error)) return errors.push_back(prefix + label + ": " + error), false;
  std::vector<std::string> before, after;
  // Both versions are loaded the same way under the same label, so a problem they share has the
  // same text and can be matched by it.
  LoadAs<T>(shipped, label, resources, before);
  LoadAs<T>(patched, label, resources, after);
  bool ok = true;
  for (const std::string& problem : after)
    if (std::find(before.begin(), before.end(), problem) == before.end()) {
      // The loader would go on; a sweep does not, so its words are turned into a refusal's.
      std::string reason = problem;
      // Only the end of the message is exchanged: one ending in ", clamped" then ends in ": the
      // game would clamp it", and a final ", ignored" is cut off.
      for (const auto& [from, to] : {std::pair<std::string, std::string>{", ignored", ""},
                                     {", clamped", ": the game would clamp it"}})
        if (reason.size() >= from.size() && reason.compare(reason.size() - from.size(), from.size(), from) == 0)
          reason = reason.substr(0, reason.size() - from.size()) + to;
      errors.push_back(prefix + "refused: " + reason);
      ok = false;
    }
  if (!ok) return false;
  // Overwrites the file in the variant's copy of the assets, so PrepareVariant has to finish
  // copying before it calls this.
  if (!WriteJson(variant.assets / label, patched, error)) return errors.push_back(prefix + error), false;
  return true;
}

bool PrepareVariant(BalanceVariant& variant, const std::filesystem::path& baseAssets,
                    const std::filesystem::path& workFolder, Engine::Resources& resources,
                    std::vector<std::string>& errors) {
  const std::string prefix = "variant " + variant.name + " (" + variant.patchFile.string() + "): ";
  std::string error;
  if (!Engine::ReadJsonFile(variant.patchFile, variant.patchFile.string(), variant.patch, error))
    return errors.push_back("variant " + variant.name + ": " + error), false;
  if (!variant.patch.is_object())
    return errors.push_back(prefix + "a patch is a JSON object of the balance asset's fields"), false;
  // The weapon part is split off from a copy; variant.patch stays whole, because the sweep's
  // manifest records it.
  Json balancePatch = variant.patch;
  Json weaponPatch = Json::object();
  if (auto it = balancePatch.find(BalanceVariant::WeaponSettingsKey); it != balancePatch.end()) {
    weaponPatch = *it;
    balancePatch.erase(it);
    if (!weaponPatch.is_object())
      return errors.push_back(prefix + "field '" + BalanceVariant::WeaponSettingsKey +
                              "': expected an object of the weapon settings' fields"),
             false;
  }
  variant.assets = workFolder / variant.name;
  std::error_code code;
  // The copy below does not overwrite, so files left from an earlier run would make it fail.
  std::filesystem::remove_all(variant.assets, code);
  std::filesystem::create_directories(variant.assets.parent_path(), code);
  std::filesystem::copy(baseAssets, variant.assets, std::filesystem::copy_options::recursive, code);
  if (code) return errors.push_back(prefix + "cannot copy the assets to " + variant.assets.string() + ": " +
                                    code.message()),
                false;
  // Stored before the weapon settings are tried, so that a bad balance patch does not hide the
  // errors of the weapon patch.
  const bool balance = PatchSettings<GameBalanceSettings>(variant, balancePatch, GameBootstrap::GameBalanceSettingsPath,
                                                          baseAssets, resources, errors);
  // Without weapon changes the copied file is already right and is neither checked nor rewritten.
  const bool weapon = weaponPatch.empty() ||
                      PatchSettings<WeaponSettings>(variant, weaponPatch, GameBootstrap::WeaponSettingsPath, baseAssets,
                                                    resources, errors);
  return balance && weapon;
}

}  // namespace

// The name serves as a folder name and as a CSV cell, so it may hold no slash, comma, quote or
// blank. Starting with a letter or digit also rules out "." and "..".
bool IsValidVariantName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  auto plain = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
  if (!plain(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return plain(c) || c == '_' || c == '-' || c == '.'; });
}

// Merges recursively: an object patch changes the fields it names, null removes a field, and any
// other value, a list included, replaces the target whole. On failure the target may already be
// partly changed.
bool ApplyMergePatch(Json& target, const Json& patch, std::string& error, const std::string& path) {
  if (!patch.is_object()) {
    target = patch;
    return true;
  }
  std::size_t index = 0;
  // An object whose keys are all positions edits a list in place: {"2": {"x": 5}} changes only x
  // of the third element. An empty object does not count, and like one with other keys it replaces
  // the list by an object. `index` is only scratch here.
  const bool byPosition = target.is_array() && !patch.empty() && std::all_of(patch.items().begin(), patch.items().end(),
                                                                           [&](const auto& item) {
                                                                             return ElementIndex(item.key(), index);
                                                                           });
  if (byPosition) {
    for (auto it = patch.begin(); it != patch.end(); ++it) {
      const std::string field = path + "[" + it.key() + "]";
      ElementIndex(it.key(), index);
      if (index >= target.size())
        return error = "field '" + field + "': the list has " + std::to_string(target.size()) + " elements", false;
      if (it->is_null())
        return error = "field '" + field + "': a list element cannot be removed; give the whole list instead", false;
      if (!ApplyMergePatch(target[index], *it, error, field)) return false;
    }
    return true;
  }
  // A scalar, a list or a missing value gives way to an object before the fields are merged into
  // it.
  if (!target.is_object()) target = Json::object();
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    if (it->is_null()) {
      target.erase(it.key());
    } else if (!ApplyMergePatch(target[it.key()], *it, error, Child(path, it.key()))) {
      return false;
    }
  }
  return true;
}

bool PrepareVariants(std::vector<BalanceVariant>& variants, const std::filesystem::path& baseAssets,
                     const std::filesystem::path& workFolder, std::vector<std::string>& errors) {
  Engine::Resources resources(baseAssets);
  bool ok = true;
  for (BalanceVariant& variant : variants)
    if (variant.name != BalanceVariant::BaselineName) {
      // The call stands before `&& ok` so that it still runs after an earlier variant failed, and
      // one pass reports the errors of all of them.
      ok = PrepareVariant(variant, baseAssets, workFolder, resources, errors) && ok;
    } else {
      variant.assets = baseAssets;
      variant.patch = nullptr;
    }
  return ok;
}

// Paths are taken relative to the root, so the same files give the same digest wherever the folder
// lies.
std::string AssetsDigest(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code code;
  for (auto it = std::filesystem::recursive_directory_iterator(root, code);
       !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
    if (it->is_regular_file(code)) files.push_back(it->path().lexically_relative(root));
  // Directory iteration has no fixed order, and the hash depends on order.
  std::sort(files.begin(), files.end());
  // 64-bit FNV-1a: to tell sweeps apart, not to resist anyone.
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
  };
  std::vector<char> buffer(1 << 16);
  for (const std::filesystem::path& file : files) {
    const std::string name = file.generic_string();
    // The extra byte is the string's terminating zero, which separates name from contents: a file
    // "a" holding "bc" and a file "ab" holding "c" are hashed differently.
    mix(name.data(), name.size() + 1);
    std::ifstream in(root / file, std::ios::binary);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually comes up short and ends the loop, so gcount decides how much is
      // hashed: 70000 bytes are taken as 65536 and then 4464.
      mix(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
  }
  // Sixteen hex digits, padded with zeros, and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace Harrowmark
