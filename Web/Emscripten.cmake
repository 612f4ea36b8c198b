# The browser build's settings, read by the top-level CMakeLists.txt before any target exists.
# Everything comes from Debian's Emscripten and its prebuilt system libraries: no Emscripten
# "ports", which would download.

# Its libc++ has only the Coroutines TS header; Engine/Core/Coroutine.h picks it up.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# nlohmann-json is header-only: use the host's copy, but without putting the host's whole
# /usr/include (glibc headers) on the browser build's include path.
find_path(HARROWMARK_HOST_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT HARROWMARK_HOST_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
set(HARROWMARK_WEB_INCLUDE "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${HARROWMARK_WEB_INCLUDE}")
file(CREATE_LINK "${HARROWMARK_HOST_NLOHMANN_INCLUDE}/nlohmann" "${HARROWMARK_WEB_INCLUDE}/nlohmann" SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE "${HARROWMARK_WEB_INCLUDE}")
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

# The engine reports malformed data by catching the JSON library's exceptions; without this
# a broken asset would stop the page instead of being reported and skipped.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# OpenAL is part of Emscripten itself (over Web Audio): its headers are in the sysroot and
# "-lopenal" links it, so the engine's OpenAL backend is built.
set(OPENAL_INCLUDE_DIR "${EMSCRIPTEN_SYSROOT}/include/AL" CACHE PATH "OpenAL headers (Emscripten's own)")
set(OPENAL_LIBRARY "-lopenal" CACHE STRING "OpenAL (Emscripten's own)")

# stb: Debian's libstb-dev ships the headers with their implementations inside; the desktop
# links the compiled library, the browser build compiles the implementations once itself.
find_path(HARROWMARK_HOST_STB_INCLUDE stb_truetype.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT HARROWMARK_HOST_STB_INCLUDE)
  message(FATAL_ERROR "stb_truetype.h not found: install libstb-dev")
endif()
add_library(HarrowmarkWebGraphics STATIC "${CMAKE_SOURCE_DIR}/Web/StbImplementation.cpp")
target_include_directories(HarrowmarkWebGraphics SYSTEM PUBLIC "${HARROWMARK_HOST_STB_INCLUDE}")
target_compile_options(HarrowmarkWebGraphics PRIVATE -w)

# WebAssembly SIMD: every current browser has it, and the engine's SSE2 lane code goes through
# Emscripten's SSE2 headers onto it. A page built without it (OFF) is the fallback the page loads
# where a browser refuses SIMD.
option(HARROWMARK_WEB_SIMD "Build the browser code with WebAssembly SIMD" ON)
if(HARROWMARK_WEB_SIMD)
  add_compile_options(-msimd128 -msse2)
  add_link_options(-msimd128)
endif()
# Link-time optimisation, from the prebuilt LTO system libraries Debian's Emscripten ships.
option(HARROWMARK_WEB_LTO "Optimise the browser code across files at link time" OFF)
if(HARROWMARK_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
