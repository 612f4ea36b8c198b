#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Engine/Reflect/Fields.h"

namespace Engine {

using Json = nlohmann::json;

// How references are written and read: scene paths in files and dumps, hierarchy indices
// when copying a template.
class RefCodec {
 public:
  virtual ~RefCodec() = default;
  virtual Json EncodeObjectRef(const ObjectRefSlot& slot) = 0;
  virtual Json EncodeAssetRef(const AssetRefSlot& slot);
  // False with `error` set when the value names nothing usable.
  virtual bool DecodeObjectRef(const Json& value, ObjectRefSlot& slot, std::string& error) = 0;
  virtual bool DecodeAssetRef(const Json& value, AssetRefSlot& slot, std::string& error);
};

// Reads fields from a JSON object. Missing fields keep their values; unknown fields give one
// warning each; a wrong type or a dangling reference is an error and marks the read failed.
class JsonFieldReader final : public FieldVisitor {
 public:
  // `file` names the source in messages; `prefix` is prepended to field paths ("components[2].").
  JsonFieldReader(const Json& root, std::string file, RefCodec* codec, std::string prefix = {});
  // It reads from `root` while visiting: a temporary would be gone by then.
  JsonFieldReader(const Json&& root, std::string file, RefCodec* codec, std::string prefix = {}) = delete;

  bool Failed() const { return !errors.empty(); }
  const std::vector<std::string>& Errors() const { return errors; }
  const std::vector<std::string>& Warnings() const { return warnings; }
  // Call after the top-level DescribeFields: reports unknown keys of the root object.
  void Finish();

  void VisitBool(std::string_view name, bool& value) override;
  void VisitInt(std::string_view name, int& value, const FieldLimits& limits) override;
  void VisitFloat(std::string_view name, float& value, const FieldLimits& limits) override;
  void VisitString(std::string_view name, std::string& value) override;
  void VisitVector(std::string_view name, float* values, VectorKind kind) override;
  void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) override;
  void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) override;
  void VisitAssetRef(std::string_view name, AssetRefSlot& slot) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, std::size_t& count) override;
  void BeginElement(std::size_t index) override;
  void EndElement() override;
  void EndList() override;
  void SkipRunTimeState(std::string_view name) override;

 private:
  struct Frame {
    const Json* node;
    std::string path;
    std::vector<std::string> visited;
    bool isRecord;
  };
  const Json* Lookup(std::string_view name, std::string& path);
  void Error(const std::string& path, std::string_view reason);
  void Warn(const std::string& path, std::string_view reason);
  void CheckUnknown(const Frame& frame);

  std::string file;
  RefCodec* codec;
  std::vector<Frame> stack;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Writes fields into a JSON object; with `readOnly` it adds the computed public values (dump).
class JsonFieldWriter final : public FieldVisitor {
 public:
  JsonFieldWriter(Json& root, RefCodec* codec, bool readOnly = false);

  void VisitBool(std::string_view name, bool& value) override;
  void VisitInt(std::string_view name, int& value, const FieldLimits& limits) override;
  void VisitFloat(std::string_view name, float& value, const FieldLimits& limits) override;
  void VisitString(std::string_view name, std::string& value) override;
  void VisitVector(std::string_view name, float* values, VectorKind kind) override;
  void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) override;
  void VisitObjectRef(std::string_view name, ObjectRefSlot& slot) override;
  void VisitAssetRef(std::string_view name, AssetRefSlot& slot) override;
  bool BeginRecord(std::string_view name) override;
  void EndRecord() override;
  bool BeginList(std::string_view name, std::size_t& count) override;
  void BeginElement(std::size_t index) override;
  void EndElement() override;
  void EndList() override;
  bool WantsReadOnly() const override { return readOnly; }
  void VisitReadOnly(std::string_view name, double value) override;
  void VisitReadOnlyInteger(std::string_view name, long long value) override;
  void VisitReadOnlyText(std::string_view name, std::string_view value) override;
  void VisitReadOnlyBool(std::string_view name, bool value) override;

 private:
  Json& Slot(std::string_view name);
  std::vector<Json*> stack;
  RefCodec* codec;
  bool readOnly;
};

// The one reader of numbers from files: the value must be a JSON number that is finite and
// within the range of the target type, and whole for the integer types (2.0 counts as whole).
// False with `reason` ("1e+39 is out of range for a 32-bit float") when it is not; `out`
// then keeps its value.
bool ReadNumber(const Json& value, float& out, std::string& reason);
bool ReadNumber(const Json& value, double& out, std::string& reason);
bool ReadNumber(const Json& value, int& out, std::string& reason);
bool ReadNumber(const Json& value, std::uint32_t& out, std::string& reason);
// A list of exactly `count` numbers read with ReadNumber; the reason names the element.
bool ReadNumbers(const Json& value, std::size_t count, float* out, std::string& reason);

// A float as the shortest decimal that reads back to the same float, so files stay tidy.
Json FloatToJson(float value);
// "file:LINE:COLUMN: reason" for a JSON syntax error at `byteOffset` of `text`.
std::string DescribeParseError(std::string_view file, std::string_view text, std::size_t byteOffset,
                               std::string_view reason);
// Deeper nesting than this is refused before anything walks the value: the JSON library
// copies, compares and prints values recursively, and 100,000 '[' would overflow the stack.
// Far above the real files: a hierarchy's children as deep as a reader allows, fields and all.
inline constexpr int MaximumJsonNesting = 512;
// A value from a file as an error message may quote it: numbers, true, false and null as
// written, text as a quoted prefix (QuoteText), lists and objects by their size only.
std::string DescribeValue(const Json& value);
// Text from a file, quoted and bounded: at most `limit` bytes of it (never a partial UTF-8
// sequence), control characters and bytes that are not UTF-8 escaped as \xNN, and the full
// length named when it was cut ("\"abc...\" (12000 bytes)").
std::string QuoteText(std::string_view text, std::size_t limit = 80);
// True for text saved as UTF-16 (with or without its byte order mark), which our files are not.
bool LooksLikeUtf16(std::string_view text);
// A key from a file as a field path shows it: as it is when short and plain, else QuoteText.
std::string ShownKey(std::string_view key);
// Parses `text`; on failure returns false with `error` naming file, line and reason. Nesting
// beyond MaximumJsonNesting and UTF-16 text are refused by name; a UTF-8 byte order mark is
// skipped; a key given twice in one object logs a warning naming it (the last one counts).
bool ParseJson(std::string_view file, std::string_view text, Json& out, std::string& error);
// The largest file of one kind a loader reads: far above any real one, low enough that a
// runaway or hostile file is refused before it costs gigabytes.
struct FileLimit {
  std::uintmax_t bytes;
  const char* kind;  // "a scene", for the message
};
inline constexpr FileLimit JsonFileLimit{std::uintmax_t{16} << 20, "a JSON file"};
// Reads and parses a file; a larger file than `limit` allows is refused unread, its size named.
bool ReadJsonFile(const std::filesystem::path& path, std::string_view label, Json& out, std::string& error,
                  FileLimit limit = JsonFileLimit);
// The whole file as text, within `limit`; errors read "<label>: <reason>".
bool ReadTextFile(const std::filesystem::path& path, std::string_view label, std::string& out, std::string& error,
                  FileLimit limit);

}  // namespace Engine
