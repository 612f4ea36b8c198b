#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "Engine/Reflect/Fields.h"

namespace Engine {

// Anything loaded by resource path and shared read-only: settings records, sound clips.
class Asset {
 public:
  virtual ~Asset() = default;
  virtual std::string_view TypeName() const = 0;
  // The path it was loaded from, relative to the resource root and without extension.
  const std::string& ResourcePath() const { return resourcePath; }
  void SetResourcePath(std::string path) { resourcePath = std::move(path); }
  virtual std::string_view FileExtension() const { return ".json"; }
  // Reads the asset from `file`; on failure fills `error` with the reason (the loader adds
  // the file name) and returns false.
  virtual bool LoadFromFile(const std::filesystem::path& file, std::string& error) = 0;

 private:
  std::string resourcePath;
};

// A plain record of public fields in a human-editable JSON file.
class SettingsAsset : public Asset {
 public:
  virtual void DescribeFields(FieldVisitor& v) = 0;
  bool LoadFromFile(const std::filesystem::path& file, std::string& error) override;
};

}  // namespace Engine

#define ENGINE_SETTINGS(Type)                                        \
  static constexpr std::string_view StaticTypeName = #Type;         \
  std::string_view TypeName() const override { return StaticTypeName; }
