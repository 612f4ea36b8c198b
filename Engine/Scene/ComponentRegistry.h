#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene/Component.h"

namespace Engine {

// Component types by name, so files and copies can create them. Registration is explicit
// (a static library drops self-registering objects nobody references).
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  template <class T>
  static void Register() {
    Add(T::StaticTypeName, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
  }
  static void Add(std::string_view typeName, Factory factory);
  static std::unique_ptr<Component> Create(std::string_view typeName);
  static bool Has(std::string_view typeName);
  static std::vector<std::string> Names();
};

}  // namespace Engine
