/*
 * Gives the fuzz targets one-time type registration, a round-trip check for object hierarchies and
 * a check on the length and bytes of messages. The round trip writes the objects to JSON, reads
 * that back and writes it again, then compares the two JSON values, with rotations compared by
 * angle. Failed checks call std::abort, which a fuzzer reports as a crash, so they work without a
 * test framework.
 */
#include "Tests/Fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Engine/Math/Quat.h"
#include "Engine/Runtime/EngineTypes.h"
#include "Scripts/GameTypes.h"

namespace FuzzSupport {

namespace {

// A missing rotation counts as zero angles. One that is present must hold three numbers.
Engine::Quat RotationOf(const Engine::Json* angles) {
  if (!angles) return Engine::Quat::Euler(0.0f, 0.0f, 0.0f);
  return Engine::Quat::Euler((*angles)[0].get<float>(), (*angles)[1].get<float>(), (*angles)[2].get<float>());
}

// Two placements within a quarter of a degree of each other are the same as typed.
bool SameRotation(const Engine::Json* a, const Engine::Json* b) {
  // The absolute value is needed because q and -q are the same rotation. The dot product is the
  // cosine of half the angle between them, so a quarter degree gives cos(0.125 degrees), about
  // 0.9999976, less a little for float error.
  const double dot = std::fabs(static_cast<double>(Engine::Dot(RotationOf(a), RotationOf(b))));
  return dot >= std::cos(0.25 * 3.14159265358979 / 180.0 / 2.0) - 1e-7;
}

// Deep equality except for any "rotation" key, which is skipped in the loop and compared by angle
// at the end. Walking both sides catches a key that only one of them has.
bool Same(const Engine::Json& a, const Engine::Json& b) {
  if (a.is_object() && b.is_object()) {
    for (const auto* side : {&a, &b}) {
      const Engine::Json& other = side == &a ? b : a;
      for (auto it = side->begin(); it != side->end(); ++it) {
        if (it.key() == "rotation") continue;
        if (!other.contains(it.key()) || !Same(*it, other[it.key()])) return false;
      }
    }
    const auto rotation = [](const Engine::Json& j) { return j.contains("rotation") ? &j["rotation"] : nullptr; };
    // A rotation on one side only is compared with zero angles, so leaving out a near-zero one is
    // no difference.
    return (!rotation(a) && !rotation(b)) || SameRotation(rotation(a), rotation(b));
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Same(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

Engine::Json Written(Engine::Resources& resources, const std::vector<const Engine::SceneObject*>& roots) {
  Engine::Json objects = Engine::Json::array();
  for (const Engine::SceneObject* root : roots) objects.push_back(Engine::WriteHierarchy(*root, &resources));
  return objects;
}

}  // namespace

void RegisterTypes() {
  // The comma expression runs both registrations in the static's initialiser, so later calls do
  // nothing.
  static const bool registered = (Engine::RegisterEngineTypes(), Harrowmark::RegisterGameTypes(), true);
  (void)registered;
}

void CheckHierarchyRoundTrip(Engine::Resources& resources, const std::vector<const Engine::SceneObject*>& roots) {
  const Engine::Json written = Written(resources, roots);
  Engine::HierarchyReader reader(resources, "Fuzz.json (written back)");
  std::vector<std::unique_ptr<Engine::SceneObject>> again;
  // The text comes from our own writer, so even a warning is a failure here.
  if (!reader.Read(written, again) || !reader.Warnings().empty()) std::abort();
  std::vector<const Engine::SceneObject*> againRoots;
  for (const auto& root : again) againRoots.push_back(root.get());
  if (!Same(written, Written(resources, againRoots))) std::abort();
}

void CheckMessageIsBounded(const std::string& message) {
  // The longest honest message names an object 100 children deep, each level with its name.
  constexpr std::size_t Longest = 16384;
  if (message.size() > Longest) std::abort();
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // control bytes.
  for (char c : message)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
}

void CheckMessagesAreBounded(const Quiet& quiet) {
  for (const Engine::LogEntry& entry : quiet.capture.Entries()) CheckMessageIsBounded(entry.message);
}

}  // namespace FuzzSupport
