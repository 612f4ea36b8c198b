#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Harrowmark {

// One balance a sweep plays: the shipped one ("baseline") or the shipped one with a JSON merge
// patch applied. `patch` is empty for the baseline.
struct BalanceVariant {
  static constexpr const char* BaselineName = "baseline";
  // The patch key that holds a patch of the weapon's settings rather than a balance field.
  static constexpr const char* WeaponSettingsKey = "weaponSettings";

  std::string name;
  std::filesystem::path patchFile;
  nlohmann::json patch;  // null for the baseline
  std::filesystem::path assets;  // the resource root its battles play
};

// A variant's name becomes a folder name and a CSV value: letters, digits, '_', '-' and '.',
// starting with a letter or digit, at most 64 characters, so it can never leave the folder it
// is written under.
bool IsValidVariantName(const std::string& name);

// RFC 7396 over `target`, with one addition: where the target holds a list, a patch object
// whose keys are element positions counted from 0 ("3") patches those elements in place. Plain
// RFC 7396 would turn the list into an object, which no loader accepts, so the addition gives a
// meaning only to patches that would otherwise be refused. False with `error` naming the field.
bool ApplyMergePatch(nlohmann::json& target, const nlohmann::json& patch, std::string& error,
                     const std::string& path = {});

// Reads each variant's patch, applies it to the shipped balance asset (and the weapon settings
// when it names them) and loads the result as the game would. A patch that names a field that
// does not exist, or gives a value the loader would clamp or refuse, is refused with the field
// named. The patched assets are written as a resource root of their own under `workFolder`.
// False with every problem in `errors`.
bool PrepareVariants(std::vector<BalanceVariant>& variants, const std::filesystem::path& baseAssets,
                     const std::filesystem::path& workFolder, std::vector<std::string>& errors);

// A digest of every file under `root` (paths and contents): shards of one sweep played the same
// assets exactly when their digests agree.
std::string AssetsDigest(const std::filesystem::path& root);

}  // namespace Harrowmark
