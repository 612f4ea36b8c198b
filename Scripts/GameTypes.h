#pragma once

namespace Harrowmark {

// Registers every game component type, so that files and copies can create them. Safe to call
// again.
void RegisterGameTypes();

}  // namespace Harrowmark
