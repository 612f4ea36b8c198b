/*
 * Turns settings records, object trees and scenes into JSON text whose keys follow declaration
 * order. Each file-text function builds two parallel structures from the same object, the JSON
 * value and a KeyOrder tree, and FormatJson walks both in step, so the two must nest alike. The
 * order only arranges keys: one it doesn't list is still written, after the listed ones, and a
 * listed key that the value lacks is skipped.
 */
#include "Tools/harrowmark-author/JsonText.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/Asset.h"
#include "Engine/Resources/Resources.h"
#include "Engine/Scene/SceneObject.h"

namespace Harrowmark::Authoring {

namespace {

// Walks a description without touching values, noting each field name where it occurs.
class KeyOrderRecorder final : public Engine::FieldVisitor {
 public:
  // The top of the stack is the node that receives the next name. The stack holds plain pointers,
  // so the root must outlive the recorder.
  explicit KeyOrderRecorder(KeyOrder& root) { stack.push_back(&root); }

  void VisitBool(std::string_view name, bool&) override { Note(name); }
  void VisitInt(std::string_view name, int&, const Engine::FieldLimits&) override { Note(name); }
  void VisitFloat(std::string_view name, float&, const Engine::FieldLimits&) override { Note(name); }
  void VisitString(std::string_view name, std::string&) override { Note(name); }
  void VisitVector(std::string_view name, float*, Engine::VectorKind) override { Note(name); }
  void VisitEnum(std::string_view name, int&, std::span<const std::string_view>) override { Note(name); }
  void VisitObjectRef(std::string_view name, Engine::ObjectRefSlot&) override { Note(name); }
  void VisitAssetRef(std::string_view name, Engine::AssetRefSlot&) override { Note(name); }
  // A record inside a list shares the list's node: every element has the same shape.
  bool BeginRecord(std::string_view name) override {
    Descend(name);
    return true;
  }
  void EndRecord() override { stack.pop_back(); }
  bool BeginList(std::string_view name, std::size_t&) override {
    Descend(name);
    return true;
  }
  void BeginElement(std::size_t) override {}
  void EndElement() override {}
  void EndList() override { stack.pop_back(); }

 private:
  void Note(std::string_view name) {
    if (name.empty()) return;
    auto& keys = stack.back()->keys;
    // Elements of one list come back to the same node, so a repeated name is dropped and keeps its
    // first position.
    if (std::find(keys.begin(), keys.end(), name) == keys.end()) keys.emplace_back(name);
  }
  void Descend(std::string_view name) {
    // An unnamed record or list adds no level, but the current node is pushed again so that the
    // matching End call has an entry to pop.
    if (name.empty()) {
      stack.push_back(stack.back());
      return;
    }
    Note(name);
    // Map entries keep their address when others are inserted, so pointers already on the stack
    // stay valid.
    stack.push_back(&stack.back()->nested[std::string(name)]);
  }
  std::vector<KeyOrder*> stack;
};

// Counted in bytes over the list's text with its brackets, without key or indentation: 80 stays on
// one line, 81 is broken up.
constexpr std::size_t MaximumInlineList = 80;

bool IsPlain(const Engine::Json& value) { return !value.is_object() && !value.is_array(); }

bool IsFlatList(const Engine::Json& value) {
  return std::all_of(value.begin(), value.end(), [](const Engine::Json& e) { return IsPlain(e); });
}

// A null result means no order is known from here down, and the objects below are then written
// with the JSON value's own key order.
const KeyOrder* NestedOrder(const KeyOrder* order, const std::string& key) {
  if (!order) return nullptr;
  auto it = order->nested.find(key);
  return it == order->nested.end() ? nullptr : &it->second;
}

// With per-element orders, an index past their end gives null: of two recorded, index 1 finds the
// second and index 2 nothing. With none recorded, the list's own node serves every element.
const KeyOrder* ElementOrder(const KeyOrder* order, std::size_t index) {
  if (!order) return nullptr;
  if (index < order->elements.size()) return &order->elements[index];
  return order->elements.empty() ? order : nullptr;
}

// Declared ahead because objects and lists recurse through it.
void Append(const Engine::Json& value, const KeyOrder* order, int depth, std::string& out);

void AppendObject(const Engine::Json& value, const KeyOrder* order, int depth, std::string& out) {
  if (value.empty()) {
    out += "{}";
    return;
  }
  std::vector<std::string> keys;
  // Listed keys go first, then the leftovers. With an order of name, tag and a value holding a,
  // name, the result is name, a.
  if (order)
    for (const auto& key : order->keys)
      if (value.contains(key)) keys.push_back(key);
  for (auto it = value.begin(); it != value.end(); ++it)
    if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) keys.push_back(it.key());

  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  out += "{\n";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ",\n";
    // Dumping the key as a JSON string adds the quotes and any escapes it needs.
    out += inner + Engine::Json(keys[i]).dump() + ": ";
    Append(value[keys[i]], NestedOrder(order, keys[i]), depth + 1, out);
  }
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += '}';
}

void AppendList(const Engine::Json& value, const KeyOrder* order, int depth, std::string& out) {
  if (value.empty()) {
    out += "[]";
    return;
  }
  // A flat list that proves too long falls through to the layout below, one element per line.
  if (IsFlatList(value)) {
    std::string line = "[";
    for (std::size_t i = 0; i < value.size(); ++i) line += (i ? ", " : "") + value[i].dump();
    line += "]";
    // Short lists of plain values (vectors, colours) read best on one line.
    if (line.size() <= MaximumInlineList) {
      out += line;
      return;
    }
  }
  const std::string inner(static_cast<std::size_t>(depth + 1) * 2, ' ');
  out += "[\n";
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i) out += ",\n";
    out += inner;
    Append(value[i], ElementOrder(order, i), depth + 1, out);
  }
  out += '\n';
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += ']';
}

void Append(const Engine::Json& value, const KeyOrder* order, int depth, std::string& out) {
  if (value.is_object()) AppendObject(value, order, depth, out);
  else if (value.is_array()) AppendList(value, order, depth, out);
  else out += value.dump();
}

}  // namespace

KeyOrder FieldOrderOf(Engine::SettingsAsset& asset) {
  KeyOrder order;
  KeyOrderRecorder recorder(order);
  asset.DescribeFields(recorder);
  return order;
}

KeyOrder FieldOrderOf(Engine::Component& component) {
  KeyOrder order;
  KeyOrderRecorder recorder(order);
  component.DescribeFields(recorder);
  return order;
}

// Components and children are matched to the JSON by position, so they must be visited here in the
// order in which WriteHierarchy emits them.
KeyOrder HierarchyOrderOf(const Engine::SceneObject& root) {
  KeyOrder order;
  order.keys = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
  KeyOrder& components = order.nested["components"];
  for (const auto& component : root.Components()) {
    // This reference lasts only until the next emplace_back, so the entry is filled within the
    // same pass.
    KeyOrder& entry = components.elements.emplace_back();
    entry.keys = {"type", "enabled", "fields"};
    entry.nested["fields"] = FieldOrderOf(*component);
  }
  KeyOrder& children = order.nested["children"];
  for (std::size_t i = 0; i < root.ChildCount(); ++i) children.elements.push_back(HierarchyOrderOf(*root.Child(i)));
  return order;
}

std::string FormatJson(const Engine::Json& value, const KeyOrder* order) {
  std::string out;
  Append(value, order, 0, out);
  out += "\n";
  return out;
}

std::string SettingsFileText(Engine::SettingsAsset& asset) {
  Engine::Json json = Engine::Json::object();
  Engine::JsonFieldWriter writer(json, nullptr);
  asset.DescribeFields(writer);
  KeyOrder order = FieldOrderOf(asset);
  return FormatJson(json, &order);
}

std::string TemplateFileText(const Engine::SceneObject& root) {
  Engine::Json json = Engine::WriteHierarchy(root, nullptr);
  KeyOrder order = HierarchyOrderOf(root);
  return FormatJson(json, &order);
}

std::string SceneFileText(std::string_view name, const std::vector<std::unique_ptr<Engine::SceneObject>>& roots) {
  Engine::Json json = Engine::Json::object();
  json["name"] = std::string(name);
  json["objects"] = Engine::Json::array();
  KeyOrder order;
  order.keys = {"name", "objects"};
  KeyOrder& objects = order.nested["objects"];
  for (const auto& root : roots) {
    // Value and order grow in the same pass, so element i of both describes the same root. Roots
    // are dereferenced unchecked and must not be null.
    json["objects"].push_back(Engine::WriteHierarchy(*root, nullptr));
    objects.elements.push_back(HierarchyOrderOf(*root));
  }
  return FormatJson(json, &order);
}

}  // namespace Harrowmark::Authoring
