#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Scene/ComponentRegistry.h"
#include "Engine/Scene/Scene.h"

namespace Engine {

namespace {

// The copy's objects and components beside the original's, in the order they were made.
struct CloneMap {
  std::vector<const SceneObject*> sourceNodes;
  std::vector<SceneObject*> copyNodes;
  std::vector<std::pair<const Component*, Component*>> components;  // original -> copy

  SceneObject* CopyOf(const SceneObject* object) const {
    auto it = std::find(sourceNodes.begin(), sourceNodes.end(), object);
    return it == sourceNodes.end() ? nullptr : copyNodes[static_cast<std::size_t>(it - sourceNodes.begin())];
  }
  bool Inside(const SceneObject* object) const {
    return std::find(sourceNodes.begin(), sourceNodes.end(), object) != sourceNodes.end();
  }
  Component* CopyOf(const Component* component) const {
    for (const auto& [from, to] : components)
      if (from == component) return to;
    return nullptr;
  }
};

// One visited field of the original, as the copy's description will ask for it again.
struct Token {
  enum class Kind : std::uint8_t { Bool, Int, Float, String, Vector, Enum, ObjectRef, AssetRef, Record, List, EndRecord,
                                   Element, EndElement, EndList };
  Kind kind;
  union {
    bool flag;
    int whole;
    float number;
    float vector[4];
    std::size_t count;
  };
  const std::string* text = nullptr;  // the original's own string, alive during the copy
  SceneObject* object = nullptr;
  Component* component = nullptr;
  std::shared_ptr<const Asset> asset;
};

// Walks the original's description and keeps every value exactly: floats bit for bit (so
// infinities and NaN survive), rotations as quaternions, references as their targets.
class Recorder final : public FieldVisitor {
 public:
  explicit Recorder(std::vector<Token>& t) : tape(t) {}

  void VisitBool(std::string_view, bool& value) override { Push(Token::Kind::Bool).flag = value; }
  void VisitInt(std::string_view, int& value, const FieldLimits&) override { Push(Token::Kind::Int).whole = value; }
  void VisitFloat(std::string_view, float& value, const FieldLimits&) override {
    Push(Token::Kind::Float).number = value;
  }
  void VisitString(std::string_view, std::string& value) override { Push(Token::Kind::String).text = &value; }
  void VisitVector(std::string_view, float* values, VectorKind) override {
    Token& t = Push(Token::Kind::Vector);
    std::copy(values, values + 4, t.vector);
  }
  void VisitEnum(std::string_view, int& value, std::span<const std::string_view>) override {
    Push(Token::Kind::Enum).whole = value;
  }
  void VisitObjectRef(std::string_view, ObjectRefSlot& slot) override {
    Token& t = Push(Token::Kind::ObjectRef);
    t.object = slot.TargetObject();
    t.component = slot.TargetComponent();
  }
  void VisitAssetRef(std::string_view, AssetRefSlot& slot) override { Push(Token::Kind::AssetRef).asset = slot.Share(); }
  bool BeginRecord(std::string_view) override {
    Push(Token::Kind::Record);
    return true;
  }
  void EndRecord() override { Push(Token::Kind::EndRecord); }
  bool BeginList(std::string_view, std::size_t& count) override {
    Push(Token::Kind::List).count = count;
    return true;
  }
  void BeginElement(std::size_t) override { Push(Token::Kind::Element); }
  void EndElement() override { Push(Token::Kind::EndElement); }
  void EndList() override { Push(Token::Kind::EndList); }

 private:
  Token& Push(Token::Kind kind) {
    Token& t = tape.emplace_back();
    t.kind = kind;
    t.count = 0;
    return t;
  }
  std::vector<Token>& tape;
};

// Walks the copy's description and hands each field the value recorded for it. The two
// descriptions are of one type, so they ask in the same order; a record the original left
// unvisited (an empty shared entry) is declined here too. A description that differs all the
// same stops the copy of that component's fields with one error.
class Player final : public FieldVisitor {
 public:
  Player(const std::vector<Token>& t, const CloneMap& m) : tape(t), map(m) {}

  bool Failed() const { return failed; }

  void VisitBool(std::string_view, bool& value) override {
    if (const Token* t = Take(Token::Kind::Bool)) value = t->flag;
  }
  void VisitInt(std::string_view, int& value, const FieldLimits&) override {
    if (const Token* t = Take(Token::Kind::Int)) value = t->whole;
  }
  void VisitFloat(std::string_view, float& value, const FieldLimits&) override {
    if (const Token* t = Take(Token::Kind::Float)) value = t->number;
  }
  void VisitString(std::string_view, std::string& value) override {
    if (const Token* t = Take(Token::Kind::String)) value = *t->text;
  }
  void VisitVector(std::string_view, float* values, VectorKind) override {
    if (const Token* t = Take(Token::Kind::Vector)) std::copy(t->vector, t->vector + 4, values);
  }
  void VisitEnum(std::string_view, int& value, std::span<const std::string_view>) override {
    if (const Token* t = Take(Token::Kind::Enum)) value = t->whole;
  }
  void VisitObjectRef(std::string_view, ObjectRefSlot& slot) override {
    const Token* t = Take(Token::Kind::ObjectRef);
    if (!t) return;
    if (!t->object) return slot.Clear();
    // References into the original become references into the copy; anything outside
    // (other templates, scene objects) is shared as it is.
    if (!map.Inside(t->object)) {
      if (t->component) slot.AssignComponent(t->component);
      else slot.AssignObject(t->object);
      return;
    }
    if (!t->component) {
      slot.AssignObject(map.CopyOf(t->object));
      return;
    }
    // A component that could not be copied leaves the reference empty.
    if (Component* copied = map.CopyOf(t->component)) slot.AssignComponent(copied);
    else slot.Clear();
  }
  void VisitAssetRef(std::string_view, AssetRefSlot& slot) override {
    if (const Token* t = Take(Token::Kind::AssetRef)) slot.Assign(t->asset);
  }
  bool BeginRecord(std::string_view) override { return Take(Token::Kind::Record, /*optional=*/true) != nullptr; }
  void EndRecord() override { Take(Token::Kind::EndRecord); }
  bool BeginList(std::string_view, std::size_t& count) override {
    const Token* t = Take(Token::Kind::List);
    if (!t) return false;
    count = t->count;
    return true;
  }
  void BeginElement(std::size_t) override { Take(Token::Kind::Element); }
  void EndElement() override { Take(Token::Kind::EndElement); }
  void EndList() override { Take(Token::Kind::EndList); }

 private:
  const Token* Take(Token::Kind kind, bool optional = false) {
    if (failed) return nullptr;
    if (next < tape.size() && tape[next].kind == kind) return &tape[next++];
    if (!optional) failed = true;
    return nullptr;
  }

  const std::vector<Token>& tape;
  const CloneMap& map;
  std::size_t next = 0;
  bool failed = false;
};

std::unique_ptr<SceneObject> CloneStructure(const SceneObject& source, CloneMap& map) {
  auto copy = std::make_unique<SceneObject>(source.Name());
  copy->SetTag(source.Tag());
  copy->SetLayer(source.Layer());
  copy->SetActive(source.ActiveSelf());
  copy->SetLocalPosition(source.LocalPosition());
  copy->SetLocalRotation(source.LocalRotation());
  copy->SetLocalScale(source.LocalScale());
  map.sourceNodes.push_back(&source);
  map.copyNodes.push_back(copy.get());
  for (const auto& c : source.Components()) {
    std::unique_ptr<Component> made = ComponentRegistry::Create(c->TypeName());
    if (!made) {
      Log::Error("Cannot copy a component of unregistered type " + std::string(c->TypeName()) + ".", &source);
      continue;
    }
    made->SetEnabled(c->Enabled());
    map.components.emplace_back(c.get(), copy->AddComponent(std::move(made)));
  }
  for (std::size_t i = 0; i < source.ChildCount(); ++i) copy->AddChild(CloneStructure(*source.Child(i), map));
  return copy;
}

}  // namespace

std::unique_ptr<SceneObject> CloneHierarchy(const SceneObject& original) {
  CloneMap map;
  std::unique_ptr<SceneObject> copy = CloneStructure(original, map);
  // Fields are copied once every object exists, so internal references can be remapped.
  std::vector<Token> tape;
  tape.reserve(64);
  for (const auto& [from, to] : map.components) {
    tape.clear();
    Recorder recorder(tape);
    const_cast<Component*>(from)->DescribeFields(recorder);
    Player player(tape, map);
    to->DescribeFields(player);
    if (player.Failed())
      Log::Error("The copy of " + std::string(from->TypeName()) + " of " + original.Name() +
                     " kept some initial values: its fields are described differently from the original's.",
                 &to->Object());
  }
  return copy;
}

}  // namespace Engine
