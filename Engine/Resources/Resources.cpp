/*
 * Turns JSON files into settings assets, template hierarchies and scenes, and writes hierarchies
 * back as JSON. Assets and templates are looked up by resource path in a cache first; otherwise
 * the path is checked, the file is read and the outcome is stored. HierarchyReader builds the
 * objects, then fills component fields through PathRefCodec, which turns reference texts into
 * objects and assets. That codec calls back into Resources, so loading one file can load others in
 * the middle of the first, and loadingTemplates tracks which templates are still being read.
 */
#include "Engine/Resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Scene/ComponentRegistry.h"

namespace Engine {

namespace {

// One error per failed resource: the first problem, and how many more there were.
void ReportErrors(const std::vector<std::string>& errors) {
  if (errors.empty()) return;
  std::string message = errors.front();
  // With three errors the log shows the first one followed by "(and 2 more problems)".
  if (errors.size() > 1) message += " (and " + std::to_string(errors.size() - 1) + " more problems)";
  Log::Error(message);
}

void ReportWarnings(const std::vector<std::string>& warnings) {
  for (const auto& w : warnings) Log::Warning(w);
}

bool FileExists(const std::filesystem::path& p) {
  // The error_code overload does not throw for a path the system cannot query; such a path counts
  // as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// A resource path stays inside the resource root: no absolute paths, no "..".
bool IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  std::filesystem::path p{std::string(path)};
  // The comparison is per path part, so "a/../b" is refused while a name that merely contains
  // dots, such as "a..b", passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return !p.has_root_name();
}

}  // namespace

bool LoadSettingsFromJson(SettingsAsset& asset, const Json& json, const std::string& label, Resources* resources,
                          std::vector<std::string>& errors, std::vector<std::string>& warnings) {
  // A null `resources` is allowed, but then the codec refuses asset paths and "@" references.
  // Plain object paths fail too, because no roots are given here to search.
  PathRefCodec codec(resources);
  JsonFieldReader reader(json, label, &codec);
  asset.DescribeFields(reader);
  reader.Finish();
  // Problems are appended, so the caller's lists may already hold entries. The result depends on
  // this reader alone.
  errors.insert(errors.end(), reader.Errors().begin(), reader.Errors().end());
  warnings.insert(warnings.end(), reader.Warnings().begin(), reader.Warnings().end());
  return !reader.Failed();
}

namespace {
// Reads one settings file; warnings are logged, the one error (first problem and count)
// goes to `error`, which names `label`.
bool LoadSettingsFile(SettingsAsset& asset, const std::filesystem::path& file, const std::string& label,
                      Resources* resources, std::string& error) {
  Json json;
  if (!ReadJsonFile(file, label, json, error, Resources::SettingsFileLimit)) return false;
  std::vector<std::string> errors, warnings;
  bool ok = LoadSettingsFromJson(asset, json, label, resources, errors, warnings);
  ReportWarnings(warnings);
  if (!ok) {
    error = errors.front();
    if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more problems)";
  }
  return ok;
}
}  // namespace

// Loads without a resource cache, so a field that names another asset is an error here. LoadAsset
// calls LoadSettingsFile itself for settings, passing `this`, so that such names resolve.
bool SettingsAsset::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  return LoadSettingsFile(*this, file, file.string(), nullptr, error);
}

Resources::Resources(std::filesystem::path rootFolder) : root(rootFolder.empty() ? DefaultRoot() : std::move(rootFolder)) {}

Resources::~Resources() = default;

std::filesystem::path Resources::DefaultRoot() { return "Assets"; }

void Resources::SetRoot(std::filesystem::path value) {
  // Cache keys are relative to the root, so entries loaded under the old folder would answer for
  // files of the new one.
  Clear();
  root = std::move(value);
}

void Resources::Clear() {
  assets.clear();
  // Destroys the template originals, so raw pointers handed out by LoadTemplate dangle afterwards.
  // Assets are shared and live on while someone holds them.
  templates.clear();
}

std::filesystem::path Resources::FileFor(std::string_view path, std::string_view extension) const {
  if (!IsSafeResourcePath(path)) return {};
  // The extension is appended to the text, not swapped in, so a path "a.b" with ".json" gives
  // "a.b.json".
  return root / (std::string(path) + std::string(extension));
}

std::shared_ptr<const Asset> Resources::LoadAsset(std::string_view path, std::unique_ptr<Asset> (*make)()) {
  // Checked before make() runs, so a cached path costs no new asset. A stored null also returns
  // here, which keeps a failed path from being read again.
  if (auto it = assets.find(path); it != assets.end()) return it->second;
  return LoadAsset(path, make());
}

std::shared_ptr<const Asset> Resources::LoadAsset(std::string_view path, std::unique_ptr<Asset> asset) {
  if (auto it = assets.find(path); it != assets.end()) return it->second;
  std::shared_ptr<const Asset> result;
  std::string label = ShownKey(path) + std::string(asset->FileExtension());
  std::filesystem::path file = FileFor(path, asset->FileExtension());
  if (!IsSafeResourcePath(path)) {
    Log::Error(label + ": resource paths stay inside the resource root");
  } else if (FileExists(file)) {
    std::string error;
    // Settings may name other assets, which resolve through this cache.
    auto* settings = dynamic_cast<SettingsAsset*>(asset.get());
    bool ok = settings ? LoadSettingsFile(*settings, file, label, this, error) : asset->LoadFromFile(file, error);
    // LoadSettingsFile already puts the label into its error, while other assets report the bare
    // reason and get the label here.
    if (!ok) Log::Error(settings ? error : label + ": " + error);
    if (ok) {
      asset->SetResourcePath(std::string(path));
      result = std::shared_ptr<const Asset>(std::move(asset));
    }
  }
  // A null result is stored as well, for a refused path, a missing file or a failed read. A file
  // that appears later is therefore not noticed until Clear.
  assets.emplace(std::string(path), result);
  return result;
}

SceneObject* Resources::LoadTemplate(std::string_view path) {
  if (auto it = templates.find(path); it != templates.end()) return it->second.get();
  std::string label = ShownKey(path) + ".json";
  // A template enters the cache only after its read ends, so a loop cannot be caught by the lookup
  // above. If A names B and B names A, the second request for A finds it in this list and returns
  // null. B's reference then fails, so B fails, and so does A.
  if (std::find(loadingTemplates.begin(), loadingTemplates.end(), path) != loadingTemplates.end()) {
    Log::Error(label + ": the template refers to itself");
    return nullptr;
  }
  // With 32 templates still being read, the next one is refused. Nothing is cached for the refused
  // path, so it can still load later through a shorter chain.
  if (loadingTemplates.size() >= MaximumTemplateNesting) {
    // Each template loads the ones it names before it is done: a long chain is refused
    // rather than followed until the stack runs out.
    Log::Error(label + ": templates name templates more than " + std::to_string(MaximumTemplateNesting) +
               " deep (through " + loadingTemplates.front() + ")");
    return nullptr;
  }
  std::unique_ptr<SceneObject> original;
  std::filesystem::path file = FileFor(path, ".json");
  if (!IsSafeResourcePath(path)) {
    Log::Error(label + ": resource paths stay inside the resource root");
  } else if (FileExists(file)) {
    Json json;
    std::string error;
    if (!ReadJsonFile(file, label, json, error, TemplateFileLimit)) {
      Log::Error(error);
    } else {
      // The name must be on the list while Read runs, since decoding fields can call LoadTemplate
      // again. It is removed before the result is looked at, so success and failure both leave the
      // list balanced.
      loadingTemplates.emplace_back(path);
      HierarchyReader reader(*this, label);
      std::vector<std::unique_ptr<SceneObject>> roots;
      bool ok = reader.Read(json, roots);
      loadingTemplates.pop_back();
      ReportWarnings(reader.Warnings());
      if (!ok) ReportErrors(reader.Errors());
      else if (roots.size() == 1) original = std::move(roots.front());
      else Log::Error(label + ": a template has exactly one root object");
    }
  }
  SceneObject* raw = original.get();
  templates.emplace(std::string(path), std::move(original));
  return raw;
}

std::string Resources::TemplatePathOf(const SceneObject* object) const {
  // Failed templates are cached as null, so without this check a null object would match one of
  // them and get its path.
  if (!object) return {};
  for (const auto& [path, original] : templates)
    if (original.get() == object) return path;
  return {};
}

bool Resources::ReadScene(std::string_view sceneName, std::string& nameOut,
                          std::vector<std::unique_ptr<SceneObject>>& roots) {
  std::string path = "Scenes/" + std::string(sceneName);
  std::string label = ShownKey(path) + ".json";
  std::filesystem::path file = FileFor(path, ".json");
  if (!IsSafeResourcePath(path) || !FileExists(file)) {
    Log::Error(label + ": scene not found");
    return false;
  }
  Json json;
  std::string error;
  if (!ReadJsonFile(file, label, json, error, SceneFileLimit)) {
    Log::Error(error);
    return false;
  }
  if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
    Log::Error(label + ": a scene is an object with an \"objects\" list");
    return false;
  }
  // The type is checked first because value() below throws when the key exists but holds something
  // other than text.
  if (json.contains("name") && !json["name"].is_string()) {
    Log::Error(label + ": \"name\" must be text");
    return false;
  }
  // Without a "name" the requested scene name is used. This is set before the objects are read, so
  // nameOut can change even when the call returns false.
  nameOut = json.value("name", std::string(sceneName));
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "name" && it.key() != "objects")
      Log::Warning(label + ": unknown field '" + ShownKey(it.key()) + "', ignored");
  HierarchyReader reader(*this, label);
  bool ok = reader.Read(json["objects"], roots);
  ReportWarnings(reader.Warnings());
  if (!ok) {
    ReportErrors(reader.Errors());
    // Read may fail after some or all roots were built, for example on a bad field, so the caller
    // is not left with a partial scene.
    roots.clear();
  }
  return ok;
}

// ---- Hierarchy files ----

HierarchyReader::HierarchyReader(Resources& res, std::string fileLabel) : resources(res), file(std::move(fileLabel)) {}

// Builds one object with its components and children, recursing for each child. Any structural
// error returns null at once and drops what was built so far. Unknown keys only add warnings.
std::unique_ptr<SceneObject> HierarchyReader::ReadObject(const Json& j, const std::string& label, int depth) {
  auto fail = [&](const std::string& reason) {
    errors.push_back(file + ": " + label + ": " + reason);
    return nullptr;
  };
  // Bounds the recursion. A root has depth 0, so a child at depth 100 is accepted and one at 101
  // is refused.
  if (depth > MaximumDepth)
    return fail("children nest more than " + std::to_string(MaximumDepth) + " levels deep");
  if (!j.is_object()) return fail("expected an object");
  // contains() comes before every [] because reading a missing key from a const JSON object is
  // undefined.
  if (!j.contains("name") || !j["name"].is_string()) return fail("every object needs a \"name\" text");
  auto object = std::make_unique<SceneObject>(j["name"].get<std::string>());
  std::string where = label + " " + QuoteText(object->Name());
  static const char* known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (std::find(std::begin(known), std::end(known), it.key()) == std::end(known))
      warnings.push_back(file + ": " + where + ": unknown field '" + ShownKey(it.key()) + "', ignored");
  if (j.contains("tag")) {
    if (!j["tag"].is_string()) return fail(where + ": \"tag\" must be text");
    object->SetTag(j["tag"].get<std::string>());
  }
  if (j.contains("layer")) {
    int layer = -1;
    std::string reason;
    // Only JSON integers pass, so 31 is accepted while 32, -1 and 2.0 are refused.
    if (!j["layer"].is_number_integer() || !ReadNumber(j["layer"], layer, reason) || layer < 0 || layer > 31)
      return fail(where + ": \"layer\" must be a whole number from 0 to 31, not " + DescribeValue(j["layer"]));
    object->SetLayer(layer);
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return fail(where + ": \"active\" must be true or false");
    object->SetActive(j["active"].get<bool>());
  }
  float v[3];
  std::string reason;
  if (j.contains("position")) {
    if (!ReadNumbers(j["position"], 3, v, reason))
      return fail(where + ": \"position\" must be a list of 3 numbers: " + reason);
    object->SetLocalPosition({v[0], v[1], v[2]});
  }
  if (j.contains("rotation")) {
    if (!ReadNumbers(j["rotation"], 3, v, reason))
      return fail(where + ": \"rotation\" must be a list of 3 angles in degrees: " + reason);
    object->SetLocalRotation(Quat::Euler(v[0], v[1], v[2]));
  }
  if (j.contains("scale")) {
    if (!ReadNumbers(j["scale"], 3, v, reason)) return fail(where + ": \"scale\" must be a list of 3 numbers: " + reason);
    object->SetLocalScale({v[0], v[1], v[2]});
  }
  if (j.contains("components")) {
    const Json& list = j["components"];
    if (!list.is_array()) return fail(where + ": \"components\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& c = list[i];
      std::string cLabel = where + " component " + std::to_string(i);
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return fail(cLabel + ": needs a \"type\" text");
      std::string type = c["type"].get<std::string>();
      std::unique_ptr<Component> component = ComponentRegistry::Create(type);
      if (!component) return fail(cLabel + ": unknown component type " + QuoteText(type));
      for (auto it = c.begin(); it != c.end(); ++it)
        if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields")
          warnings.push_back(file + ": " + cLabel + ": unknown field '" + ShownKey(it.key()) + "', ignored");
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean()) return fail(cLabel + ": \"enabled\" must be true or false");
        component->SetEnabled(c["enabled"].get<bool>());
      }
      Component* raw = object->AddComponent(std::move(component));
      // Fields wait until all objects exist. The entry points into the caller's JSON and at a
      // component owned by the new object, so both must stay alive until Read has worked through
      // the list.
      if (c.contains("fields")) pending.push_back({raw, &c["fields"], cLabel + " (" + type + ")"});
    }
  }
  if (j.contains("children")) {
    const Json& list = j["children"];
    if (!list.is_array()) return fail(where + ": \"children\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::unique_ptr<SceneObject> child = ReadObject(list[i], where + " child " + std::to_string(i), depth + 1);
      // The child has already recorded its error, so the null is passed up without adding another.
      if (!child) return nullptr;
      object->AddChild(std::move(child));
    }
  }
  return object;
}

bool HierarchyReader::Read(const Json& objects, std::vector<std::unique_ptr<SceneObject>>& rootsOut) {
  // First every object and component, then the fields, so references can point anywhere.
  if (objects.is_array()) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      auto object = ReadObject(objects[i], "object " + std::to_string(i), 0);
      // Must return before the field pass: `pending` may hold components of the object that was
      // just dropped.
      if (!object) return false;
      rootsOut.push_back(std::move(object));
    }
  } else {
    auto object = ReadObject(objects, "root", 0);
    if (!object) return false;
    rootsOut.push_back(std::move(object));
  }
  PathRefCodec codec(&resources, &rootsOut);
  // Unlike the structure pass, this one carries on after an error, so a single run gathers the
  // field problems of all components.
  for (const Pending& p : pending) {
    JsonFieldReader reader(*p.fields, file + ": " + p.label, &codec);
    p.component->DescribeFields(reader);
    reader.Finish();
    errors.insert(errors.end(), reader.Errors().begin(), reader.Errors().end());
    warnings.insert(warnings.end(), reader.Warnings().begin(), reader.Warnings().end());
  }
  return errors.empty();
}

namespace {
// Angles as a designer would type them: float noise from the quaternion round trip removed.
Json AngleJson(float degrees) {
  float rounded = std::round(degrees * 10000.0f) / 10000.0f;
  // Float noise such as 89.99999 becomes 90. A tiny negative such as -0.00001 rounds to -0, which
  // equals 0 and is written as plain 0.
  return FloatToJson(rounded == 0.0f ? 0.0f : rounded);
}

Json WriteObject(const SceneObject& o, RefCodec& codec) {
  Json j;
  j["name"] = o.Name();
  // Values equal to the default are left out, and ReadObject leaves a setting alone when its key
  // is absent. The name is written regardless, because ReadObject requires it.
  if (o.Tag() != "Untagged") j["tag"] = o.Tag();
  if (o.Layer() != 0) j["layer"] = o.Layer();
  if (!o.ActiveSelf()) j["active"] = false;
  Vec3 p = o.LocalPosition();
  if (p != Vec3::Zero()) j["position"] = {FloatToJson(p.x), FloatToJson(p.y), FloatToJson(p.z)};
  Vec3 e = o.LocalEulerAngles();
  Json angles = {AngleJson(e.x), AngleJson(e.y), AngleJson(e.z)};
  // Compared after rounding, so a rotation that differs from zero only by noise is left out.
  if (angles != Json{0.0, 0.0, 0.0}) j["rotation"] = std::move(angles);
  Vec3 s = o.LocalScale();
  if (s != Vec3::One()) j["scale"] = {FloatToJson(s.x), FloatToJson(s.y), FloatToJson(s.z)};
  if (!o.Components().empty()) {
    Json list = Json::array();
    for (const auto& c : o.Components()) {
      Json cj;
      cj["type"] = std::string(c->TypeName());
      if (!c->Enabled()) cj["enabled"] = false;
      Json fields = Json::object();
      JsonFieldWriter writer(fields, &codec);
      // The same DescribeFields that fills a component on reading lists its fields here, so both
      // directions share one set of field names.
      c->DescribeFields(writer);
      if (!fields.empty()) cj["fields"] = std::move(fields);
      list.push_back(std::move(cj));
    }
    j["components"] = std::move(list);
  }
  if (o.ChildCount() > 0) {
    Json list = Json::array();
    for (std::size_t i = 0; i < o.ChildCount(); ++i) list.push_back(WriteObject(*o.Child(i), codec));
    j["children"] = std::move(list);
  }
  return j;
}
}  // namespace

Json WriteHierarchy(const SceneObject& root, Resources* resources) {
  PathRefCodec codec(resources);
  // The hierarchy may itself be a template original. Without the writing root, references inside
  // it would be written as "@" paths to that template instead of plain paths.
  codec.SetWritingRoot(&root);
  return WriteObject(root, codec);
}

// ---- References as paths ----

PathRefCodec::PathRefCodec(Resources* res, const std::vector<std::unique_ptr<SceneObject>>* fileRoots)
    : resources(res), roots(fileRoots) {}

Json PathRefCodec::EncodeObjectRef(const ObjectRefSlot& slot) {
  SceneObject* object = slot.TargetObject();
  if (!object) return nullptr;
  bool insideWritten = writingRoot && (object == writingRoot || object->IsChildOf(*writingRoot));
  // Only an object outside any scene and outside the hierarchy being written can be a template
  // part. If its root is not in the template cache, the plain path is used after all.
  if (!object->OwnerScene() && resources && !insideWritten) {
    // A template original is named by its resource path; a part of one by path inside it.
    SceneObject& top = object->Root();
    std::string templatePath = resources->TemplatePathOf(&top);
    if (!templatePath.empty()) {
      if (&top == object) return "@" + templatePath;
      std::string full = object->Path();
      // Cuts the root's name and the slash after it. For a root "Turret" and the path
      // "Turret/Barrel", 7 characters go and "#Barrel" remains.
      return "@" + templatePath + "#" + full.substr(top.Name().size() + 1);
    }
  }
  return object->Path();
}

bool PathRefCodec::DecodeObjectRef(const Json& value, ObjectRefSlot& slot, std::string& error) {
  if (!value.is_string()) {
    error = "a reference is a path text or null";
    return false;
  }
  const std::string& text = value.get_ref<const std::string&>();
  SceneObject* target = nullptr;
  if (!text.empty() && text.front() == '@') {
    if (!resources) {
      error = "template references are not allowed here";
      return false;
    }
    std::string path = text.substr(1);
    std::string inner;
    // "Prefabs/Turret#Barrel" splits into the template "Prefabs/Turret" and the inner path
    // "Barrel". `inner` is taken first, because the next line shortens `path`. Without a "#", the
    // template's root is the target.
    if (auto hash = path.find('#'); hash != std::string::npos) {
      inner = path.substr(hash + 1);
      path = path.substr(0, hash);
    }
    if (path.empty()) {
      error = "the template reference \"@\" names no template";
      return false;
    }
    SceneObject* templateRoot = resources->LoadTemplate(path);
    if (!templateRoot) {
      error = "template " + QuoteText(path) + " not found";
      return false;
    }
    target = inner.empty() ? templateRoot : templateRoot->FindChild(inner);
  } else if (roots) {
    std::size_t slash = text.find('/');
    std::string rootName = text.substr(0, slash);
    for (const auto& r : *roots) {
      // Roots may share a name, so the search goes on until one of them has the rest of the path.
      // For "Base/Turret" each root named "Base" is asked for "Turret", and the first hit wins.
      if (r->Name() != rootName) continue;
      target = slash == std::string::npos ? r.get() : r->FindChild(std::string_view(text).substr(slash + 1));
      if (target) break;
    }
  }
  if (!target) {
    error = text.empty() ? "the reference is empty (null names no object)" : "dangling reference: nothing at " + QuoteText(text);
    return false;
  }
  // The slot has the last word: an object that exists but lacks the component type the slot wants
  // is an error, not an empty reference.
  if (!slot.AssignObject(target)) {
    error = QuoteText(text) + " has no " + std::string(slot.TargetTypeName()) + " component";
    return false;
  }
  return true;
}

bool PathRefCodec::DecodeAssetRef(const Json& value, AssetRefSlot& slot, std::string& error) {
  if (value.is_null()) {
    slot.Clear();
    return true;
  }
  if (!value.is_string()) {
    error = "an asset reference is a resource path text or null";
    return false;
  }
  if (!resources) {
    error = "asset references cannot be resolved here";
    return false;
  }
  std::string path = value.get<std::string>();
  if (path.empty()) {
    error = "the resource path is empty (null names no " + std::string(slot.TargetTypeName()) + ")";
    return false;
  }
  // MakeEmpty supplies an asset of the slot's type to load into. When the path is already cached,
  // that object goes unused and the cached result, possibly null, comes back.
  std::shared_ptr<const Asset> asset = resources->LoadAsset(path, slot.MakeEmpty());
  if (!asset) {
    error = std::string(slot.TargetTypeName()) + " " + QuoteText(path) + " not found";
    return false;
  }
  // The cache is keyed by path alone, so the asset found may have been loaded earlier as another
  // type; the slot refuses it here.
  if (!slot.Assign(asset)) {
    error = QuoteText(path) + " is not a " + std::string(slot.TargetTypeName());
    return false;
  }
  return true;
}

}  // namespace Engine
