/*
 * Builds a JSON snapshot of a world by reading its state through accessors. DumpWorld gathers the
 * clocks, the scene name and the caller's log lines, then calls DumpObject for each object wanted.
 * DumpObject in turn runs every component's own field description through a JSON writer, so a
 * newly described field appears here without a change to this code.
 */
#include "Engine/Runtime/StateDump.h"

#include <nlohmann/json.hpp>

#include "Engine/Runtime/World.h"

namespace Engine {

namespace {
Json VectorJson(Vec3 v) { return Json::array({FloatToJson(v.x), FloatToJson(v.y), FloatToJson(v.z)}); }

const char* LevelText(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the three levels, which then reads as "info".
  return "info";
}
}  // namespace

Json DumpObject(const SceneObject& object, Resources* resources) {
  Json j;
  j["name"] = object.Name();
  j["path"] = object.Path();
  j["tag"] = object.Tag();
  j["layer"] = object.Layer();
  j["activeSelf"] = object.ActiveSelf();
  j["activeInHierarchy"] = object.ActiveInHierarchy();
  j["position"] = VectorJson(object.Position());
  j["rotation"] = VectorJson(object.EulerAngles());
  Json components = Json::array();
  PathRefCodec codec(resources);
  for (const auto& c : object.Components()) {
    Json cj;
    cj["type"] = std::string(c->TypeName());
    cj["enabled"] = c->Enabled();
    Json fields = Json::object();
    // The writer fills `fields` by reference, so the object may be moved into `cj` only after
    // DescribeFields has returned.
    JsonFieldWriter writer(fields, &codec, /*readOnly=*/true);
    c->DescribeFields(writer);
    cj["fields"] = std::move(fields);
    components.push_back(std::move(cj));
  }
  j["components"] = std::move(components);
  return j;
}

Json DumpWorld(World& world, const std::vector<std::string>& paths, const std::vector<LogEntry>& logLines) {
  const TimeState& time = world.GetTime();
  Json j;
  j["frame"] = time.frameCount;
  j["gameTime"] = time.gameTime;
  j["realTime"] = time.realTime;
  j["timeScale"] = time.timeScale;
  j["scene"] = world.GetScene().Name();
  Json log = Json::array();
  for (const auto& e : logLines) {
    Json line{{"level", LevelText(e.level)}, {"message", e.message}};
    // The key is left out when there is no context, so readers must not count on it.
    if (!e.context.empty()) line["context"] = e.context;
    log.push_back(std::move(line));
  }
  j["log"] = std::move(log);
  Json objects = Json::array();
  Resources* resources = &world.GetResources();
  if (paths.empty()) {
    // The result is one flat array: DumpObject lists no children, so nesting shows only in each
    // entry's "path".
    for (const auto& root : world.GetScene().Roots())
      std::as_const(*root).ForEachInHierarchy([&](const SceneObject& o) { objects.push_back(DumpObject(o, resources)); });
  } else {
    // One entry per path, in the order asked and with repeats kept, so entry i answers paths[i]. A
    // named object comes without its descendants.
    for (const auto& path : paths) {
      if (SceneObject* o = world.GetScene().FindByPath(path)) objects.push_back(DumpObject(*o, resources));
      else objects.push_back(Json{{"path", path}, {"found", false}});
    }
  }
  j["objects"] = std::move(objects);
  return j;
}

}  // namespace Engine
