#include "Engine/Scene/ComponentRegistry.h"

#include <map>

namespace Engine {

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
  return table;
}
}  // namespace

void ComponentRegistry::Add(std::string_view typeName, Factory factory) { Table()[std::string(typeName)] = factory; }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  auto it = Table().find(typeName);
  return it == Table().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view typeName) { return Table().find(typeName) != Table().end(); }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, factory] : Table()) names.push_back(name);
  return names;
}

}  // namespace Engine
