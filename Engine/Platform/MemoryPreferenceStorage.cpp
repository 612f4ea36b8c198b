/*
 * Holds the preferences in one optional string that a successful write replaces whole, and records
 * the write count and set-aside text so a caller can check them.
 */
#include "Engine/Platform/MemoryPreferenceStorage.h"

#include <utility>

namespace Engine {

MemoryPreferenceStorage::MemoryPreferenceStorage(std::optional<std::string> initialContents)
    : contents(std::move(initialContents)) {}

std::optional<std::string> MemoryPreferenceStorage::Read() { return contents; }

bool MemoryPreferenceStorage::Write(std::string_view newContents) {
  // A refused write returns before anything changes, so the earlier contents and the count stay as
  // they were.
  if (writesFail) return false;
  contents = std::string(newContents);
  ++writeCount;
  return true;
}

// Works even while writes are set to fail; a second call replaces the text kept by the first.
void MemoryPreferenceStorage::KeepCorrupt(std::string_view badContents) { keptCorrupt = std::string(badContents); }

std::string MemoryPreferenceStorage::Describe() const { return "memory"; }

std::string MemoryPreferenceStorage::LastError() const { return writesFail ? "writes are set to fail" : ""; }

const std::optional<std::string>& MemoryPreferenceStorage::Contents() const { return contents; }

const std::optional<std::string>& MemoryPreferenceStorage::KeptCorrupt() const { return keptCorrupt; }

int MemoryPreferenceStorage::WriteCount() const { return writeCount; }

void MemoryPreferenceStorage::SetWritesFail(bool fail) { writesFail = fail; }

}  // namespace Engine
