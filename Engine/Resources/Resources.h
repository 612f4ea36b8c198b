#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Reflect/JsonFields.h"
#include "Engine/Reflect/Asset.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

// Loads resources by path relative to the resource root ("Settings/GameBalanceSettings" is
// <root>/Settings/GameBalanceSettings.json). A missing file reads as not found without
// noise; a malformed one logs one error naming the file and the reason and reads as not
// found too. Results are cached, failures included, for the life of the world.
class Resources {
 public:
  // Far above the real files (the balance settings are about 15 kB, the scene 5 kB).
  static constexpr FileLimit SettingsFileLimit{std::uintmax_t{4} << 20, "a settings asset"};
  static constexpr FileLimit TemplateFileLimit{std::uintmax_t{8} << 20, "a template"};
  static constexpr FileLimit SceneFileLimit{std::uintmax_t{16} << 20, "a scene"};
  // Templates that name templates, each loading the next before it is done.
  static constexpr std::size_t MaximumTemplateNesting = 32;

  explicit Resources(std::filesystem::path root = {});
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources();

  // The folder given, else "Assets" in the working folder; programs hand their own root.
  static std::filesystem::path DefaultRoot();
  const std::filesystem::path& Root() const { return root; }
  void SetRoot(std::filesystem::path value);

  template <class T>
  std::shared_ptr<const T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<const T>(LoadAsset(path, [] { return std::unique_ptr<Asset>(new T()); }));
  }
  std::shared_ptr<const Asset> LoadAsset(std::string_view path, std::unique_ptr<Asset> (*make)());
  // Loads into `empty` (an asset of the wanted type) unless the path is cached already.
  std::shared_ptr<const Asset> LoadAsset(std::string_view path, std::unique_ptr<Asset> empty);

  // A template: the original hierarchy, owned by this cache and never in a scene.
  SceneObject* LoadTemplate(std::string_view path);
  // A template loaded through a component type: the component on its root, or null.
  template <class T>
  T* LoadTemplate(std::string_view path) {
    SceneObject* original = LoadTemplate(path);
    return original ? original->GetComponent<T>() : nullptr;
  }
  // The resource path of a cached template root, or "" for anything else.
  std::string TemplatePathOf(const SceneObject* object) const;

  // Reads a scene file into detached roots; false (reason logged) when it cannot be read.
  bool ReadScene(std::string_view sceneName, std::string& nameOut, std::vector<std::unique_ptr<SceneObject>>& roots);

  // The file of a resource path; empty when the path would leave the resource root.
  std::filesystem::path FileFor(std::string_view path, std::string_view extension) const;
  void Clear();

 private:
  std::filesystem::path root;
  std::map<std::string, std::shared_ptr<const Asset>, std::less<>> assets;
  std::map<std::string, std::unique_ptr<SceneObject>, std::less<>> templates;
  std::vector<std::string> loadingTemplates;  // guards against templates that include themselves
};

// Builds object hierarchies from JSON and writes them back; shared by resources and tools.
// Object: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
// "components": [{"type", "enabled", "fields": {...}}], "children": [...]}. References are
// paths from a root of the same file ("Base/Turret"), or "@Prefabs/Name" for a template.
class HierarchyReader {
 public:
  // Levels of children below a root; the deepest real hierarchy has fewer than ten.
  static constexpr int MaximumDepth = 100;

  HierarchyReader(Resources& resources, std::string file);
  // Builds each object of `objects` (a list) or the single `object`; false on any error.
  bool Read(const Json& objects, std::vector<std::unique_ptr<SceneObject>>& rootsOut);
  const std::vector<std::string>& Errors() const { return errors; }
  const std::vector<std::string>& Warnings() const { return warnings; }

 private:
  struct Pending {
    Component* component;
    const Json* fields;
    std::string label;
  };
  std::unique_ptr<SceneObject> ReadObject(const Json& j, const std::string& label, int depth);
  Resources& resources;
  std::string file;
  std::vector<Pending> pending;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

Json WriteHierarchy(const SceneObject& root, Resources* resources);
// Reads a settings record's fields; errors and warnings name `label` and the field.
bool LoadSettingsFromJson(SettingsAsset& asset, const Json& json, const std::string& label, Resources* resources,
                          std::vector<std::string>& errors, std::vector<std::string>& warnings);

// Writes references as scene paths (or "@template path"), reads them against a set of roots.
class PathRefCodec final : public RefCodec {
 public:
  PathRefCodec(Resources* resources, const std::vector<std::unique_ptr<SceneObject>>* roots = nullptr);
  // While a hierarchy is written to a file, references into it stay plain paths.
  void SetWritingRoot(const SceneObject* root) { writingRoot = root; }
  Json EncodeObjectRef(const ObjectRefSlot& slot) override;
  bool DecodeObjectRef(const Json& value, ObjectRefSlot& slot, std::string& error) override;
  bool DecodeAssetRef(const Json& value, AssetRefSlot& slot, std::string& error) override;

 private:
  Resources* resources;
  const std::vector<std::unique_ptr<SceneObject>>* roots;
  const SceneObject* writingRoot = nullptr;
};

}  // namespace Engine
