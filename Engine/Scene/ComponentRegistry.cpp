#include "Engine/Scene/ComponentRegistry.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace Engine {

namespace {
// Shared by every world in the process: worlds on other threads register the same types while
// this one copies templates, so every access takes the lock (writes are rare: start-up only).
std::shared_mutex tableLock;

std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
  return table;
}
}  // namespace

void ComponentRegistry::Add(std::string_view typeName, Factory factory) {
  std::unique_lock lock(tableLock);
  Table()[std::string(typeName)] = factory;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
  Factory factory = nullptr;
  {
    std::shared_lock lock(tableLock);
    auto it = Table().find(typeName);
    if (it == Table().end()) return nullptr;
    factory = it->second;
  }
  return factory();
}

bool ComponentRegistry::Has(std::string_view typeName) {
  std::shared_lock lock(tableLock);
  return Table().find(typeName) != Table().end();
}

std::vector<std::string> ComponentRegistry::Names() {
  std::shared_lock lock(tableLock);
  std::vector<std::string> names;
  for (const auto& [name, factory] : Table()) names.push_back(name);
  return names;
}

}  // namespace Engine
