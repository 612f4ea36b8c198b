#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "Engine/Reflect/Fields.h"

namespace Harrowmark {

// Describes a list of records held by shared reference, so that a reader may keep a record
// alive after the list is replaced, and entries may be empty (null in a file).
//
// An empty entry that was already in the list is left unvisited, which writes it as null. A
// slot the visitor added by growing the list is offered a fresh record: a reader fills it,
// and a null element in the file declines it, leaving the entry empty.
template <Engine::DescribedRecord T>
void SharedRecordList(Engine::FieldVisitor& v, std::string_view name, std::vector<std::shared_ptr<T>>& list) {
  const std::size_t existing = list.size();
  std::size_t count = existing;
  if (!v.BeginList(name, count)) return;
  if (count != list.size()) list.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    v.BeginElement(i);
    if (list[i]) {
      Engine::Field(v, {}, *list[i]);
    } else if (i >= existing) {
      auto record = std::make_shared<T>();
      if (v.BeginRecord({})) {
        record->DescribeFields(v);
        v.EndRecord();
        list[i] = std::move(record);
      }
    }
    v.EndElement();
  }
  v.EndList();
}

}  // namespace Harrowmark
