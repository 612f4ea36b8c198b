/*
 * Implements the harrowmark-author commands: writing missing asset files, checking an assets
 * folder, and replacing stale balance content. RunAuthor parses the arguments and hands one folder
 * to CreateMissing, Check or UpgradeRoster, which print their progress and return an exit code.
 * Check gathers a Findings from an Inspect function for each resource, the scene and the terrain,
 * and the blocking count alone decides its result. New files go through exclusive creation and the
 * upgraded balance through a backup, a temporary file and a rename, in that order, so the old
 * content stays on disk at each step.
 */
#include "Tools/harrowmark-author/AssetAuthoring.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/ExecutableFolder.h"
#include "Engine/Terrain/HeightField.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Scripts/Core/GameBootstrap.h"
#include "Scripts/Data/GameBalanceSettings.h"
#include "Scripts/Enemies/EnemyProjectile.h"
#include "Scripts/Enemies/EnemySpawnZone.h"
#include "Scripts/Enemies/EnemyUnit.h"
#include "Scripts/Enemies/PracticeTarget.h"
#include "Scripts/Feedback/PlaceholderExplosion.h"
#include "Scripts/GameTypes.h"
#include "Scripts/Weapons/WeaponController.h"
#include "Tools/harrowmark-author/JsonText.h"
#include "Tools/harrowmark-author/StandardAssets.h"
#include "Tools/harrowmark-synth/Sounds.h"
#include "Tools/harrowmark-synth/WavWriter.h"

namespace Harrowmark::Authoring {

namespace {

namespace fs = std::filesystem;

using Bootstrap = GameBootstrap;
using EditableResource = GameBootstrap::EditableResource;
using ResourceKind = GameBootstrap::ResourceKind;
constexpr std::string_view BalancePath = Bootstrap::GameBalanceSettingsPath;

// Check and UpgradeRoster call this before they load anything.
void RegisterTypes() {
  // Registration replaces an entry of the same name, so running it again is harmless.
  Engine::RegisterEngineTypes();
  // Comes second, so that where both register the same name, the game's entry is the one that
  // stands.
  RegisterGameTypes();
}

// Besides naming the resource in messages, the result is its path below the assets folder:
// CreateMissing and UpgradeRoster append it to the folder as it is.
std::string FileLabel(std::string_view resourcePath) { return std::string(resourcePath) + ".json"; }

// Looks at the path itself and does not follow a link, so a link whose target is gone still counts
// as existing and is left alone. A path whose status can't be read gives false.
bool Exists(const fs::path& file) {
  std::error_code ec;
  return fs::symlink_status(file, ec).type() != fs::file_type::not_found && !ec;
}

// Exclusive creation: a file that appears meanwhile is still never overwritten.
bool WriteNewFile(const fs::path& file, const std::string& text, std::string& error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // The "x" makes the open fail when the file exists, which closes the gap between a caller's
  // Exists check and this write. That failure arrives in errno like any other and is reported by
  // its text.
  std::FILE* handle = std::fopen(file.c_str(), "wx");
  if (!handle) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), handle) == text.size();
  // The call stands left of && so that it runs even after a failed write. For fclose below, this
  // order also means the handle is closed on each path. Buffered data may reach the disk only at
  // these two calls, so success is known only after both.
  ok = std::fflush(handle) == 0 && ok;
  ok = std::fclose(handle) == 0 && ok;
  if (!ok) {
    error = "the file could not be written completely";
    // Deletes only what this call created, since the exclusive open succeeded. A partial file left
    // here would count as existing and be skipped by the next create-missing run.
    fs::remove(file, ec);
  }
  return ok;
}

// Through a temporary file and a rename, so an interrupted write never leaves half a file.
bool ReplaceFile(const fs::path& file, const std::string& text, std::string& error) {
  fs::path temporary = file;
  // The name is extended rather than moved to a temporary folder, so both files share a directory
  // and the rename stays within one file system.
  temporary += ".tmp";
  std::error_code ec;
  // Clears a leftover from an interrupted run, which would otherwise make the exclusive creation
  // below fail. With no leftover, nothing happens.
  fs::remove(temporary, ec);
  if (!WriteNewFile(temporary, text, error)) return false;
  fs::rename(temporary, file, ec);
  if (ec) {
    error = ec.message();
    // The message was copied first because this call overwrites ec. The target still has its old
    // content here.
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

// "X.json.bak", then "X.json.bak2", ...: an earlier backup is never replaced.
fs::path NextBackupPath(const fs::path& file) {
  for (int n = 1;; ++n) {
    fs::path candidate = file;
    // With X.json.bak and X.json.bak2 present, n reaches 3 and X.json.bak3 is returned. The first
    // name carries no number, so there is no ".bak1".
    candidate += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
    if (!Exists(candidate)) return candidate;
  }
}

// The findings for one resource: lines to print, and whether they stop the game assembling.
struct Findings {
  // Can hold more lines than the two counters add up to: several error lines from one unreadable
  // file count as a single problem. An empty list is what Check prints as "ok".
  std::vector<std::string> lines;
  int blocking = 0;
  int other = 0;
  void Block(std::string line) {
    lines.push_back(std::move(line));
    ++blocking;
  }
  void Note(std::string line) {
    lines.push_back(std::move(line));
    ++other;
  }
};

// Whether the loaded template carries what the game looks for. A template loaded through a
// component counts as missing without it; the other roots only work less without theirs.
void InspectTemplate(const EditableResource& resource, const GameBootstrap::LoadedResource& loaded,
                     Findings& findings) {
  // The caller must have checked that loaded.root is set, as it is dereferenced right away.
  const std::string_view path = resource.path;
  const Engine::SceneObject& root = *loaded.root;
  const std::string label = FileLabel(path);
  auto lacks = [&](std::string_view component, bool blocks) {
    std::string line = "incomplete: " + label + ": the root carries no " + std::string(component) + " component";
    if (blocks) findings.Block(line + ", so the game treats the template as missing");
    else findings.Note(line);
  };
  // A root was read, yet the resource isn't present: the component it is loaded through is absent.
  // This is the one blocking case here; the checks below only add notes.
  if (resource.kind == ResourceKind::TemplateThroughComponent && !loaded.present) lacks(resource.typeName, true);
  if (path == Bootstrap::EnemyUnitPath && !root.GetComponent<EnemyUnit>()) lacks("EnemyUnit", false);
  if (path == Bootstrap::EnemyProjectilePath && !root.GetComponent<EnemyProjectile>()) lacks("EnemyProjectile", false);
  if (path == Bootstrap::HeavyImpactPath && !root.GetComponent<PlaceholderExplosion>()) lacks("PlaceholderExplosion", false);
  if (path == Bootstrap::PracticeTargetPath && !root.GetComponent<PracticeTarget>()) lacks("PracticeTarget", false);
  if (path == Bootstrap::EnemySpawnLocationsPath) {
    std::vector<EnemySpawnZone*> zones;
    root.GetComponentsInChildren(zones);
    if (zones.empty()) findings.Note("incomplete: " + label + ": no active EnemySpawnZone, so there are no routes");
  }
}

// Loads one resource as the game does; every logged error is a malformed file.
Findings Inspect(Engine::Resources& resources, const EditableResource& resource) {
  Findings findings;
  const std::string label = FileLabel(resource.path);
  if (!Exists(resources.FileFor(resource.path, ".json"))) {
    if (resource.required) findings.Block("missing: " + label + " (required)");
    else findings.Note("missing: " + label + " (optional: the game then plays without sound settings)");
    // Returning before the load keeps an absent file from being reported a second time as
    // malformed.
    return findings;
  }
  // Must exist before the load, because the findings below are built from what is logged while it
  // is alive.
  Engine::LogCapture capture;
  const GameBootstrap::LoadedResource loaded = GameBootstrap::LoadEditableResource(resources, resource);
  // The cast gives null for templates and for other kinds of settings, so the roster question is
  // put to the balance settings alone.
  if (auto balance = std::dynamic_pointer_cast<const GameBalanceSettings>(loaded.settings);
      balance && balance->NeedsRosterUpgrade()) {
    findings.Note("stale: " + label +
                  " predates the current roster and phases (NeedsRosterUpgrade); run `harrowmark-author "
                  "upgrade-roster`");
  }
  if (loaded.root) InspectTemplate(resource, loaded, findings);
  for (const Engine::LogEntry& entry : capture.Entries()) {
    // Warnings are counted one by one, errors only get a line. If nothing could be loaded, the
    // file is counted once further down: two errors in a required file print two lines and add 1
    // to blocking.
    if (entry.level == Engine::LogLevel::Warning) findings.Note("warning: " + entry.message);
    else if (entry.level == Engine::LogLevel::Error) findings.lines.push_back("malformed: " + entry.message);
  }
  // A template lacking the component it is loaded through was reported above.
  if (!loaded.present && !loaded.root) {
    if (resource.required) ++findings.blocking;
    else ++findings.other;
    // Covers a load that failed without logging an error, so that a counted problem has a line to
    // explain it.
    if (capture.Count(Engine::LogLevel::Error) == 0) findings.lines.push_back("malformed: " + label + ": not readable");
  }
  return findings;
}

// Returns the first match in root order, or null. The pointer belongs to the tree held by roots
// and is valid only as long as that vector keeps it.
const Engine::SceneObject* FindIn(const std::vector<std::unique_ptr<Engine::SceneObject>>& roots,
                                  std::string_view name) {
  // As the scene searches: depth first, parents first, inactive objects left out.
  auto search = [name](auto& self, const Engine::SceneObject& object) -> const Engine::SceneObject* {
    // Ends the search of this whole branch: an active child under an inactive parent isn't found
    // either. The lambda receives itself as self because a lambda has no name to recurse by.
    if (!object.ActiveSelf()) return nullptr;
    if (object.Name() == name) return &object;
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
      if (const Engine::SceneObject* found = self(self, *object.Child(i))) return found;
    return nullptr;
  };
  for (const auto& root : roots)
    if (const Engine::SceneObject* found = search(search, *root)) return found;
  return nullptr;
}

// The scene, read as the game reads it, and the base object start-up wires by hand.
Findings InspectScene(Engine::Resources& resources) {
  Findings findings;
  const std::string label = FileLabel(StandardScenePath());
  if (!Exists(resources.FileFor(StandardScenePath(), ".json"))) {
    findings.Block("missing: " + label + " (required)");
    return findings;
  }
  Engine::LogCapture capture;
  std::string name;
  std::vector<std::unique_ptr<Engine::SceneObject>> roots;
  const bool read = resources.ReadScene(Bootstrap::PrototypeSceneName, name, roots);
  for (const Engine::LogEntry& entry : capture.Entries()) {
    if (entry.level == Engine::LogLevel::Warning) findings.Note("warning: " + entry.message);
    else if (entry.level == Engine::LogLevel::Error) findings.lines.push_back("malformed: " + entry.message);
  }
  if (!read) {
    ++findings.blocking;
    if (capture.Count(Engine::LogLevel::Error) == 0) findings.lines.push_back("malformed: " + label + ": not readable");
    return findings;
  }
  // The scene is looked up by this name, but the file also carries a name of its own, and the two
  // can differ.
  if (name != Bootstrap::PrototypeSceneName) {
    findings.Block("incomplete: " + label + ": the scene is named \"" + name + "\", and the game assembles only in \"" +
                   std::string(Bootstrap::PrototypeSceneName) + "\"");
    return findings;
  }
  const Engine::SceneObject* base = FindIn(roots, Bootstrap::PlayerBaseName);
  // A second full search, so an object with the current name wins wherever it sits, even if one
  // with the legacy name comes earlier in the scene.
  if (!base) base = FindIn(roots, Bootstrap::LegacyPlayerBaseName);
  if (!base) {
    findings.Block("incomplete: " + label + ": no active object named \"" + std::string(Bootstrap::PlayerBaseName) +
                   "\" or \"" + std::string(Bootstrap::LegacyPlayerBaseName) + "\"");
  } else if (!base->GetComponent<WeaponController>()) {
    findings.Block("incomplete: " + label + ": \"" + base->Name() + "\" carries no WeaponController component");
  }
  return findings;
}

// The scene's height field: without it the game still assembles, on a battlefield without
// ground.
Findings InspectTerrain(Engine::Resources& resources) {
  Findings findings;
  const std::string label = FileLabel(StandardTerrainPath());
  const fs::path file = resources.FileFor(StandardTerrainPath(), ".json");
  if (!Exists(file)) {
    findings.Note("missing: " + label + " (optional: the battlefield then has no ground)");
    return findings;
  }
  std::string error;
  // Adds a note and doesn't block, so a broken terrain file leaves the exit code of Check as it
  // was.
  if (!Engine::HeightField::LoadFile(file.string(), error)) findings.Note("malformed: " + error);
  return findings;
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// A failed file is reported and the loop goes on, so one bad path doesn't hold back the rest.
// Running it again retries just the files still absent. A single failure makes the result
// ExitProblems, even if others were written.
int CreateMissing(const fs::path& assets, std::ostream& out) {
  out << "Assets folder: " << assets.string() << "\n";
  std::vector<std::string> paths;
  for (const EditableResource& resource : GameBootstrap::EditableResources()) paths.emplace_back(resource.path);
  paths.push_back(StandardScenePath());
  paths.push_back(StandardTerrainPath());
  int written = 0, kept = 0, failed = 0;
  for (const std::string& path : paths) {
    const std::string label = FileLabel(path);
    const fs::path file = assets / label;
    if (Exists(file)) {
      ++kept;
      continue;
    }
    std::string error;
    if (!WriteNewFile(file, StandardFileText(path), error)) {
      out << "error: could not write " << label << ": " << error << "\n";
      ++failed;
      continue;
    }
    out << "wrote " << label << "\n";
    ++written;
  }
  // The sounds the interface and the audio settings name, rendered as the synthesiser does.
  for (const Synth::Recipe& recipe : Synth::GameSounds()) {
    const std::string label = "Audio/" + std::string(recipe.name) + ".wav";
    const fs::path file = assets / label;
    if (Exists(file)) {
      ++kept;
      continue;
    }
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string error;
    if (!Synth::WriteWav(file, recipe.render(), error)) {
      out << "error: could not write " << label << ": " << error << "\n";
      ++failed;
      continue;
    }
    out << "wrote " << label << "\n";
    ++written;
  }
  if (written == 0 && failed == 0) out << "Nothing to write: all " << kept << " files exist.\n";
  else out << "Wrote " << Plural(written, "file", "files") << "; kept " << kept << " existing.\n";
  return failed == 0 ? ExitOk : ExitProblems;
}

int Check(const fs::path& assets, std::ostream& out) {
  RegisterTypes();
  out << "Assets folder: " << assets.string() << "\n";
  std::error_code ec;
  if (!fs::is_directory(assets, ec)) {
    out << "error: there is no folder at " << assets.string() << "\n";
    return ExitProblems;
  }
  Engine::Resources resources(assets);
  int blocking = 0, other = 0;
  // Prints the findings of one resource and adds its counts to the totals that decide the outcome
  // below.
  auto report = [&](std::string_view path, const Findings& findings) {
    if (findings.lines.empty()) out << "ok: " << FileLabel(path) << "\n";
    for (const auto& line : findings.lines) out << line << "\n";
    blocking += findings.blocking;
    other += findings.other;
  };
  for (const EditableResource& resource : GameBootstrap::EditableResources())
    report(resource.path, Inspect(resources, resource));
  report(StandardScenePath(), InspectScene(resources));
  report(StandardTerrainPath(), InspectTerrain(resources));
  if (blocking > 0) {
    out << "The game would not assemble: " << Plural(blocking, "blocking problem", "blocking problems")
        << ". Run `harrowmark-author create-missing` for missing files; fix or remove malformed ones.\n";
    return ExitProblems;
  }
  out << "The game assembles from this folder";
  // Other problems are mentioned but still end in ExitOk; only blocking ones change the exit code.
  if (other > 0) out << " (" << Plural(other, "other problem", "other problems") << " above)";
  out << ".\n";
  return ExitOk;
}

// Reads, validates and tests for staleness before touching the disk, so each of those early
// returns leaves the folder as it was.
int UpgradeRoster(const fs::path& assets, std::ostream& out) {
  RegisterTypes();
  const std::string label = FileLabel(BalancePath);
  const fs::path file = assets / label;
  if (!Exists(file)) {
    out << "missing: " << label << "; run `harrowmark-author create-missing` to write the starter balance.\n";
    return ExitProblems;
  }
  Engine::Json json;
  std::string error;
  if (!Engine::ReadJsonFile(file, label, json, error)) {
    out << "malformed: " << error << "\nThe file was left unchanged.\n";
    return ExitProblems;
  }
  GameBalanceSettings balance;
  std::vector<std::string> errors, warnings;
  if (!Engine::LoadSettingsFromJson(balance, json, label, nullptr, errors, warnings)) {
    for (const auto& e : errors) out << "malformed: " << e << "\n";
    out << "The file was left unchanged.\n";
    return ExitProblems;
  }
  if (!balance.NeedsRosterUpgrade()) {
    out << "current: " << label << " already holds the current roster (content version " << balance.contentVersion
        << "); nothing changed.\n";
    return ExitOk;
  }
  const fs::path backup = NextBackupPath(file);
  std::error_code ec;
  // With copy_options::none an existing target is an error, so a backup that appeared since
  // NextBackupPath looked is not overwritten.
  fs::copy_file(file, backup, fs::copy_options::none, ec);
  if (ec) {
    out << "error: could not keep a backup at " << backup.string() << ": " << ec.message()
        << "\nThe file was left unchanged.\n";
    return ExitProblems;
  }
  out << "kept a backup at " << fs::relative(backup, assets, ec).string() << "\n";
  // Works on the balance loaded from the file, so whatever this call doesn't set keeps its loaded
  // value.
  balance.ApplyStarterDefaults();
  // If this fails, the old file is still in place and the backup stays beside it.
  if (!ReplaceFile(file, SettingsFileText(balance), error)) {
    out << "error: could not write " << label << ": " << error << "\n";
    return ExitProblems;
  }
  out << "upgraded " << label << " to the starter content (content version " << balance.contentVersion << ", "
      << balance.enemyUnits.size() << " unit types, " << balance.phases.size() << " phases).\n";
  return ExitOk;
}

fs::path DefaultAssets() {
  const Engine::ApplicationInfo game = GameApplication();
  return Engine::LocateAssets(game.preferencesFolder, game.defaultAssets);
}

std::string AuthorUsage() {
  return "usage: harrowmark-author COMMAND [--assets DIR]\n"
         "\n"
         "Commands:\n"
         "  create-missing   write every missing settings asset, template and the scene with its standard\n"
         "                   content; existing files are never overwritten\n"
         "  check            load every resource and the scene as the game does and report problems;\n"
         "                   exits 1 when the game would not assemble\n"
         "  upgrade-roster   replace stale balance content by the starter roster and phases, keeping\n"
         "                   a backup of the old file\n"
         "\n"
         "--assets DIR       the resource root (default: the game's own, now " +
         DefaultAssets().string() + ")\n";
}

// Expects the arguments without the program name, since the first plain word is taken as the
// command. Options may stand before or after it, and the last --assets wins. No command runs until
// all arguments are parsed, so a mistake in the last one leaves the files untouched.
int RunAuthor(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  std::string command;
  fs::path assets = DefaultAssets();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << AuthorUsage();
      return ExitOk;
    }
    if (arg == "--assets" || arg.starts_with("--assets=")) {
      std::string value;
      if (arg == "--assets") {
        if (i + 1 >= args.size()) {
          err << "harrowmark-author: --assets needs a folder\n" << AuthorUsage();
          return ExitUsage;
        }
        // Steps over the value so the loop doesn't read it as a command. It is taken as it stands,
        // even if it begins with a dash.
        value = args[++i];
      } else {
        value = arg.substr(std::string_view("--assets=").size());
      }
      if (value.empty()) {
        err << "harrowmark-author: --assets needs a folder\n" << AuthorUsage();
        return ExitUsage;
      }
      assets = value;
      continue;
    }
    // Reached by unknown options and by a second plain word: "check upgrade-roster" is refused
    // rather than running either.
    if (arg.starts_with("-") || !command.empty()) {
      err << "harrowmark-author: unexpected argument '" << arg << "'\n" << AuthorUsage();
      return ExitUsage;
    }
    command = arg;
  }
  if (command == "create-missing") return CreateMissing(assets, out);
  if (command == "check") return Check(assets, out);
  if (command == "upgrade-roster") return UpgradeRoster(assets, out);
  if (command.empty()) err << "harrowmark-author: no command given\n" << AuthorUsage();
  else err << "harrowmark-author: unknown command '" << command << "'\n" << AuthorUsage();
  return ExitUsage;
}

}  // namespace Harrowmark::Authoring
