#pragma once
#include <string>

#include "Engine/Reflect/Fields.h"
#include "Scripts/Audio/SoundEvent.h"

namespace Harrowmark {

// The impact sound of one kind of surface, matched by the struck collider's tag.
struct SurfaceImpact {
  std::string surfaceTag = "Untagged";
  Engine::AssetRef<SoundEvent> sound;

  void DescribeFields(Engine::FieldVisitor& v) {
    Engine::Field(v, "surfaceTag", surfaceTag);
    Engine::Field(v, "sound", sound);
  }
};

}  // namespace Harrowmark
