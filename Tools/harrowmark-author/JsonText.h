#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Reflect/JsonFields.h"

namespace Engine {
class Component;
class SceneObject;
class SettingsAsset;
}  // namespace Engine

namespace Harrowmark::Authoring {

// The order in which keys of a JSON object are written. The engine's JSON keeps keys
// sorted; designers read files in the order the code declares its fields, so that order is
// recorded separately. `nested` gives the order inside a field's value; for a list,
// `elements[i]` gives element i's order, else every element shares the list's own node.
struct KeyOrder {
  std::vector<std::string> keys;
  std::map<std::string, KeyOrder, std::less<>> nested;
  std::vector<KeyOrder> elements;
};

// The declaration order of a record's fields, nested records and lists included.
KeyOrder FieldOrderOf(Engine::SettingsAsset& asset);
KeyOrder FieldOrderOf(Engine::Component& component);
// An object tree as Engine::WriteHierarchy writes it: object keys, component keys, and
// each component's fields in declaration order.
KeyOrder HierarchyOrderOf(const Engine::SceneObject& root);

// The text of a resource file as a designer reads it: one field per line, indented by two,
// keys in `order` first (the rest sorted), and lists of plain values (vectors, colours,
// unit types) kept on one line. Ends with a newline. The same value always gives the same
// text, so generated files can be compared byte for byte.
std::string FormatJson(const Engine::Json& value, const KeyOrder* order = nullptr);

// A settings record's file text, written through its field description.
std::string SettingsFileText(Engine::SettingsAsset& asset);
// A template's file text, written with Engine::WriteHierarchy.
std::string TemplateFileText(const Engine::SceneObject& root);
// A scene's file text: its name, then each root as a template's is written.
std::string SceneFileText(std::string_view name, const std::vector<std::unique_ptr<Engine::SceneObject>>& roots);

}  // namespace Harrowmark::Authoring
