#include <unordered_map>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/JsonFields.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

namespace {

// References into the original hierarchy become references into the copy; anything outside
// (other templates, scene objects, assets) is shared as it is.
class CloneCodec final : public RefCodec {
 public:
  std::vector<const SceneObject*> sourceNodes;
  std::vector<SceneObject*> copyNodes;
  std::unordered_map<const SceneObject*, std::size_t> nodeIndex;
  std::unordered_map<const Component*, std::size_t> componentIndex;  // original -> copyComponents
  std::vector<Component*> copyComponents;
  std::vector<std::pair<SceneObject*, Component*>> external;
  std::vector<std::shared_ptr<const Asset>> assets;

  Json EncodeObjectRef(const ObjectRefSlot& slot) override {
    SceneObject* object = slot.TargetObject();
    if (!object) return nullptr;
    Component* component = slot.TargetComponent();
    auto it = nodeIndex.find(object);
    if (it == nodeIndex.end()) {
      external.emplace_back(object, component);
      return Json{{"$external", external.size() - 1}};
    }
    if (!component) return Json{{"$node", it->second}};
    // A component that could not be copied leaves the reference empty.
    auto copied = componentIndex.find(component);
    if (copied == componentIndex.end()) return nullptr;
    return Json{{"$component", copied->second}};
  }

  bool DecodeObjectRef(const Json& value, ObjectRefSlot& slot, std::string& error) override {
    if (value.contains("$external")) {
      auto [object, component] = external.at(value["$external"].get<std::size_t>());
      return component ? slot.AssignComponent(component) : slot.AssignObject(object);
    }
    if (value.contains("$component")) {
      if (slot.AssignComponent(copyComponents.at(value["$component"].get<std::size_t>()))) return true;
      error = "the copied component is of another type";
      return false;
    }
    return slot.AssignObject(copyNodes.at(value["$node"].get<std::size_t>()));
  }

  // Assets are shared by the copy: the writer parks each pointer, the reader takes it back.
  Json EncodeAssetRef(const AssetRefSlot& slot) override {
    if (!slot.Target()) return nullptr;
    assets.push_back(slot.Share());
    return Json{{"$asset", assets.size() - 1}};
  }
  bool DecodeAssetRef(const Json& value, AssetRefSlot& slot, std::string&) override {
    if (value.is_null()) {
      slot.Clear();
      return true;
    }
    return slot.Assign(assets.at(value["$asset"].get<std::size_t>()));
  }
};

std::unique_ptr<SceneObject> CloneStructure(const SceneObject& source, CloneCodec& codec) {
  auto copy = std::make_unique<SceneObject>(source.Name());
  copy->SetTag(source.Tag());
  copy->SetLayer(source.Layer());
  copy->SetActive(source.ActiveSelf());
  copy->SetLocalPosition(source.LocalPosition());
  copy->SetLocalRotation(source.LocalRotation());
  copy->SetLocalScale(source.LocalScale());
  codec.nodeIndex[&source] = codec.sourceNodes.size();
  codec.sourceNodes.push_back(&source);
  codec.copyNodes.push_back(copy.get());
  for (const auto& c : source.Components()) {
    std::unique_ptr<Component> made = ComponentRegistry::Create(c->TypeName());
    if (!made) {
      Log::Error("Cannot copy a component of unregistered type " + std::string(c->TypeName()) + ".", &source);
      continue;
    }
    made->SetEnabled(c->Enabled());
    codec.componentIndex[c.get()] = codec.copyComponents.size();
    codec.copyComponents.push_back(copy->AddComponent(std::move(made)));
  }
  for (std::size_t i = 0; i < source.ChildCount(); ++i) {
    copy->AddChild(CloneStructure(*source.Child(i), codec));
  }
  return copy;
}

}  // namespace

std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& original) {
  CloneCodec codec;
  std::unique_ptr<SceneObject> copy = CloneStructure(original, codec);
  // Fields are copied once every object exists, so internal references can be remapped.
  for (std::size_t n = 0; n < codec.sourceNodes.size(); ++n) {
    auto sourceComponents = codec.sourceNodes[n]->Components();
    auto copyComponents = codec.copyNodes[n]->Components();
    std::size_t j = 0;
    for (std::size_t i = 0; i < sourceComponents.size() && j < copyComponents.size(); ++i) {
      Component& from = *sourceComponents[i];
      Component& to = *copyComponents[j];
      if (from.TypeName() != to.TypeName()) continue;  // an uncopyable component was skipped
      ++j;
      Json fields;
      JsonFieldWriter writer(fields, &codec);
      const_cast<Component&>(from).DescribeFields(writer);
      JsonFieldReader reader(fields, "copy of " + original.Name(), &codec);
      to.DescribeFields(reader);
      for (const auto& e : reader.Errors()) Log::Error(e, &to);
    }
  }
  return copy;
}

}  // namespace Engine
