#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Engine/Math/Quat.h"
#include "Engine/Math/Rgba.h"
#include "Engine/Math/Vec2.h"
#include "Engine/Math/Vec3.h"
#include "Engine/Core/Ref.h"

// Every component and settings record describes its fields once, through DescribeFields and
// the Field() calls below. Loading from JSON, copying templates, the state dump and the
// authoring tool are all visitors over that one description.
namespace Engine {

class SceneObject;
class Component;
class Asset;

// Limits the editor would enforce; a file that breaks one is clamped with a warning.
struct FieldLimits {
  bool hasMin = false;
  bool hasMax = false;
  double min = 0.0;
  double max = 0.0;
};
inline FieldLimits Min(double minimum) { return {true, false, minimum, 0.0}; }
inline FieldLimits Range(double minimum, double maximum) { return {true, true, minimum, maximum}; }

// Specialise with `static constexpr std::array<std::string_view, N> names{...}` (index = value).
template <class E>
struct EnumNames;

enum class VectorKind { Vec2, Vec3, Quat, Rgba };

// A type-erased view of one Ref<T> field.
class ObjectRefSlot {
 public:
  virtual ~ObjectRefSlot() = default;
  virtual SceneObject* TargetObject() const = 0;
  virtual Component* TargetComponent() const = 0;  // null for a reference to an object
  virtual bool RefersToComponent() const = 0;
  virtual std::string_view TargetTypeName() const = 0;
  // Points the field at `object` (for a component reference: its first component of the
  // field's type). False when the object has no such component; the field is then cleared.
  virtual bool AssignObject(SceneObject* object) = 0;
  // Exact component; false when it is not of the field's type.
  virtual bool AssignComponent(Component* component) = 0;
  virtual void Clear() = 0;
};

// A type-erased view of one AssetRef<T> field.
class AssetRefSlot {
 public:
  virtual ~AssetRefSlot() = default;
  virtual const Asset* Target() const = 0;
  virtual std::shared_ptr<const Asset> Share() const = 0;
  virtual std::string_view TargetTypeName() const = 0;
  virtual std::unique_ptr<Asset> MakeEmpty() const = 0;
  // False when the asset is not of the field's type.
  virtual bool Assign(std::shared_ptr<const Asset> asset) = 0;
  virtual void Clear() = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  // An empty name means "the current list element".
  virtual void VisitBool(std::string_view name, bool& value) = 0;
  virtual void VisitInt(std::string_view name, int& value, const FieldLimits& limits) = 0;
  virtual void VisitFloat(std::string_view name, float& value, const FieldLimits& limits) = 0;
  virtual void VisitString(std::string_view name, std::string& value) = 0;
  virtual void VisitVector(std::string_view name, float* values, VectorKind kind) = 0;
  virtual void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) = 0;
  virtual void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) = 0;
  virtual void VisitAssetRef(std::string_view name, AssetRefSlot& slot) = 0;
  // Nested record; visit its fields between Begin and End when Begin returns true.
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;
  // `count` comes in as the list's size and goes out as the size the visitor wants; the
  // caller resizes, then visits each element between BeginElement and EndElement.
  virtual bool BeginList(std::string_view name, std::size_t& count) = 0;
  virtual void BeginElement(std::size_t index) = 0;
  virtual void EndElement() = 0;
  virtual void EndList() = 0;
  // Computed public values and run-time state, shown in the dump only.
  virtual bool WantsReadOnly() const { return false; }
  // A run-time state field passed over by a visitor that does not want read-only values
  // (loading, copying, writing files); a reader tells a file that tries to set it.
  virtual void SkipRunTimeState(std::string_view) {}
  virtual void VisitReadOnly(std::string_view, double) {}
  virtual void VisitReadOnlyInteger(std::string_view, long long) {}
  virtual void VisitReadOnlyText(std::string_view, std::string_view) {}
  virtual void VisitReadOnlyBool(std::string_view, bool) {}
};

// A settings asset shared read-only during play, written in JSON as its resource path.
template <class T>
using AssetRef = std::shared_ptr<const T>;

template <class T>
concept DescribedRecord = requires(T& t, FieldVisitor& v) { t.DescribeFields(v); };

namespace Detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};

template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<std::shared_ptr<const T>> : std::true_type {
  using Target = T;
};

// Defined in the scene code: these need the full component and object types.
SceneObject* ObjectOf(const Component* component);
Component* FirstComponentMatching(SceneObject* object, Component* (*accept)(Component*));
LifeToken* ObjectLifetime(SceneObject* object);
std::string_view ComponentTypeName(const Component* component);

template <class T>
class TypedObjectRefSlot final : public ObjectRefSlot {
 public:
  explicit TypedObjectRefSlot(Ref<T>& r) : ref(r) {}
  SceneObject* TargetObject() const override {
    T* t = ref.Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return t;
    else return ObjectOf(AsComponent(t));
  }
  Component* TargetComponent() const override {
    if constexpr (std::is_same_v<T, SceneObject>) return nullptr;
    else return ref.Get() ? AsComponent(ref.Get()) : nullptr;
  }
  bool RefersToComponent() const override { return !std::is_same_v<T, SceneObject>; }
  std::string_view TargetTypeName() const override {
    if constexpr (std::is_same_v<T, SceneObject>) return "SceneObject";
    else if constexpr (requires { T::StaticTypeName; }) return T::StaticTypeName;
    else return "Component";
  }
  bool AssignObject(SceneObject* object) override {
    if (!object) { ref.Reset(); return true; }
    if constexpr (std::is_same_v<T, SceneObject>) {
      ref = Ref<T>(object, ObjectLifetime(object));
      return true;
    } else {
      Component* c = FirstComponentMatching(object, &Accept);
      if (!c) { ref.Reset(); return false; }
      return AssignComponent(c);
    }
  }
  bool AssignComponent(Component* component) override {
    if constexpr (std::is_same_v<T, SceneObject>) {
      (void)component;
      return false;
    } else {
      T* typed = component ? dynamic_cast<T*>(component) : nullptr;
      if (!typed) { ref.Reset(); return component == nullptr; }
      ref = Ref<T>(typed, LifetimeOf(component));
      return true;
    }
  }
  void Clear() override { ref.Reset(); }

 private:
  static Component* Accept(Component* c) {
    if constexpr (std::is_same_v<T, SceneObject>) return nullptr;
    else return dynamic_cast<T*>(c) ? c : nullptr;
  }
  static Component* AsComponent(T* t) {
    if constexpr (std::is_base_of_v<Component, T>) return t;
    else return dynamic_cast<Component*>(t);
  }
  static LifeToken* LifetimeOf(Component* c);
  Ref<T>& ref;
};

LifeToken* ComponentLifetime(Component* component);
template <class T>
LifeToken* TypedObjectRefSlot<T>::LifetimeOf(Component* c) {
  return ComponentLifetime(c);
}

template <class T>
class TypedAssetRefSlot final : public AssetRefSlot {
 public:
  explicit TypedAssetRefSlot(std::shared_ptr<const T>& r) : ref(r) {}
  const Asset* Target() const override { return ref.get(); }
  std::shared_ptr<const Asset> Share() const override { return ref; }
  std::string_view TargetTypeName() const override { return T::StaticTypeName; }
  std::unique_ptr<Asset> MakeEmpty() const override { return std::make_unique<T>(); }
  bool Assign(std::shared_ptr<const Asset> asset) override {
    auto typed = std::dynamic_pointer_cast<const T>(asset);
    ref = typed;
    return typed != nullptr || asset == nullptr;
  }
  void Clear() override { ref.reset(); }

 private:
  std::shared_ptr<const T>& ref;
};

// Visitors see a vector as an array of floats: a real array, filled and read back through
// the vector's indexed accessors (its members are not an array).
template <class V>
void VisitVectorValue(FieldVisitor& v, std::string_view name, V& value, VectorKind kind, int count) {
  float values[4] = {};
  for (int i = 0; i < count; ++i) values[i] = value[i];
  v.VisitVector(name, values, kind);
  for (int i = 0; i < count; ++i) value[i] = values[i];
}

}  // namespace Detail

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value, FieldLimits limits = {}) {
  if constexpr (std::is_same_v<T, bool>) {
    v.VisitBool(name, value);
  } else if constexpr (std::is_same_v<T, int>) {
    v.VisitInt(name, value, limits);
  } else if constexpr (std::is_same_v<T, float>) {
    v.VisitFloat(name, value, limits);
  } else if constexpr (std::is_same_v<T, std::string>) {
    v.VisitString(name, value);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    Detail::VisitVectorValue(v, name, value, VectorKind::Vec2, 2);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    Detail::VisitVectorValue(v, name, value, VectorKind::Vec3, 3);
  } else if constexpr (std::is_same_v<T, Quat>) {
    Detail::VisitVectorValue(v, name, value, VectorKind::Quat, 4);
  } else if constexpr (std::is_same_v<T, Rgba>) {
    Detail::VisitVectorValue(v, name, value, VectorKind::Rgba, 4);
  } else if constexpr (std::is_enum_v<T>) {
    int raw = static_cast<int>(value);
    v.VisitEnum(name, raw, EnumNames<T>::names);
    value = static_cast<T>(raw);
  } else if constexpr (Detail::IsRef<T>::value) {
    Detail::TypedObjectRefSlot<typename Detail::IsRef<T>::Target> slot(value);
    v.VisitObjectRef(name, slot);
  } else if constexpr (Detail::IsAssetRef<T>::value) {
    Detail::TypedAssetRefSlot<typename Detail::IsAssetRef<T>::Target> slot(value);
    v.VisitAssetRef(name, slot);
  } else if constexpr (Detail::IsVector<T>::value) {
    std::size_t count = value.size();
    if (!v.BeginList(name, count)) return;
    if (count != value.size()) value.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      v.BeginElement(i);
      if constexpr (std::is_same_v<typename T::value_type, bool>) {
        bool b = value[i];
        Field(v, {}, b, limits);
        value[i] = b;
      } else {
        Field(v, {}, value[i], limits);
      }
      v.EndElement();
    }
    v.EndList();
  } else if constexpr (DescribedRecord<T>) {
    if (!v.BeginRecord(name)) return;
    value.DescribeFields(v);
    v.EndRecord();
  } else {
    static_assert(sizeof(T) == 0, "Field(): unsupported field type");
  }
}

// Run-time state (counters, the current state, `configured`): the dump shows it like a field,
// but files never set it and copies start from the type's own initial value.
template <class T>
void RunTimeState(FieldVisitor& v, std::string_view name, T& value) {
  if (v.WantsReadOnly()) Field(v, name, value);
  else v.SkipRunTimeState(name);
}

// A computed public value, visible in the state dump only.
template <class T>
void ReadOnly(FieldVisitor& v, std::string_view name, const T& value) {
  if (!v.WantsReadOnly()) return;
  if constexpr (std::is_same_v<T, bool>) v.VisitReadOnlyBool(name, value);
  else if constexpr (std::is_integral_v<T>) v.VisitReadOnlyInteger(name, static_cast<long long>(value));
  else if constexpr (std::is_arithmetic_v<T>) v.VisitReadOnly(name, static_cast<double>(value));
  else if constexpr (std::is_enum_v<T>) {
    auto idx = static_cast<std::size_t>(value);
    const auto& names = EnumNames<T>::names;
    v.VisitReadOnlyText(name, idx < names.size() ? names[idx] : std::string_view("?"));
  } else v.VisitReadOnlyText(name, std::string_view(value));
}

}  // namespace Engine
