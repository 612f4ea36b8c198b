#pragma once
#include <cstdint>

// Counts every global operator new while linked into a program (benchmarks only).
namespace TestSupport {
std::uint64_t AllocationCount();
}
