#include "Engine/Platform/LocalStoragePreferenceStorage.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "Engine/Core/Log.h"

// Each of these returns a malloc'd text or null; the caller frees it. Storage access throws
// in some browsers' private modes, so every call is guarded.

// Stores `value` under `key`; null on success, else the browser's reason.
EM_JS(char*, EngineStorageWrite, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    var reason = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
    var size = lengthBytesUTF8(reason) + 1;
    var text = _malloc(size);
    stringToUTF8(reason, text, size);
    return text;
  }
});

// The text under `key`; null when nothing is stored. `*failed` is set when storage refused.
EM_JS(char*, EngineStorageRead, (const char* key, int* failed), {
  var value = null;
  try {
    value = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
    HEAP32[failed >> 2] = 1;
    value = (e && e.name ? e.name + ": " : "") + (e && e.message ? e.message : String(e));
  }
  if (value === null) return 0;
  var size = lengthBytesUTF8(value) + 1;
  var text = _malloc(size);
  stringToUTF8(value, text, size);
  return text;
});

EM_JS(void, EngineStorageRemove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

namespace {

struct FreeText {
  void operator()(char* text) const { std::free(text); }
};
using JsText = std::unique_ptr<char, FreeText>;

std::string Take(JsText text) { return text ? std::string(text.get()) : std::string(); }

}  // namespace

namespace Engine {

LocalStoragePreferenceStorage::LocalStoragePreferenceStorage(std::string key_) : key(std::move(key_)) {
  // A write that cannot succeed is better found now than at the first Save.
  std::string probeKey = key + ".probe";
  JsText refused(EngineStorageWrite(probeKey.c_str(), "1"));
  if (refused) {
    ReportUnusable(Take(std::move(refused)));
    return;
  }
  EngineStorageRemove(probeKey.c_str());
}

void LocalStoragePreferenceStorage::ReportUnusable(const std::string& reason) {
  if (!persistent) return;
  persistent = false;
  Log::Warning("Browser storage is not available (" + reason +
               "); settings are kept only until this page is closed");
}

std::optional<std::string> LocalStoragePreferenceStorage::Read() {
  if (!persistent) return visitContents;
  int failed = 0;
  JsText text(EngineStorageRead(key.c_str(), &failed));
  if (failed) {
    ReportUnusable(Take(std::move(text)));
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  return Take(std::move(text));
}

bool LocalStoragePreferenceStorage::Write(std::string_view contents) {
  if (!persistent) {
    visitContents = std::string(contents);
    lastError.clear();
    return true;
  }
  std::string value(contents);
  JsText refused(EngineStorageWrite(key.c_str(), value.c_str()));
  if (refused) {
    // setItem is all or nothing: the previous contents are still stored.
    lastError = "the browser refused to store it (" + Take(std::move(refused)) + ")";
    return false;
  }
  lastError.clear();
  return true;
}

void LocalStoragePreferenceStorage::KeepCorrupt(std::string_view contents) {
  if (!persistent) return;
  std::string corruptKey = key + ".corrupt";
  std::string value(contents);
  JsText refused(EngineStorageWrite(corruptKey.c_str(), value.c_str()));
  if (refused) Log::Warning("Could not keep the unusable preferences aside: " + Take(std::move(refused)));
}

std::string LocalStoragePreferenceStorage::Describe() const { return "browser storage \"" + key + "\""; }

std::string LocalStoragePreferenceStorage::LastError() const { return lastError; }

}  // namespace Engine
