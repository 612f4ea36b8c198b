#pragma once
#include <filesystem>

namespace Engine {

// The folder of the running program, empty when the system does not say.
std::filesystem::path ExecutableFolder();

// The resource root an installed or built program uses when no --assets is given: the first of
// `<program folder>/../share/<name>/Assets` (an installed program), `<program folder>/Assets`
// (a program copied beside its data) that exists, else `fallback` (the source tree).
std::filesystem::path LocateAssets(const std::string& name, const std::filesystem::path& fallback);

}  // namespace Engine
