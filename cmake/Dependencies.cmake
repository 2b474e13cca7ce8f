# Every library comes from a Debian package (scripts/install-deps); nothing is downloaded.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(box2d CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(CLI11 CONFIG QUIET)

# Standalone Asio is header-only and ships no CMake package.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(dg_asio INTERFACE)
target_include_directories(dg_asio INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(dg_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Asio looks for clang's old coroutine TS; clang's C++20 coroutines with libstdc++'s
  # <coroutine> are what the tasks use.
  target_compile_definitions(dg_asio INTERFACE ASIO_HAS_CO_AWAIT=1 ASIO_HAS_STD_COROUTINE=1)
endif()
target_link_libraries(dg_asio INTERFACE Threads::Threads)

# CLI11 is header-only; older Debian packages have no config file.
find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
add_library(dg_cli11 INTERFACE)
target_include_directories(dg_cli11 INTERFACE ${CLI11_INCLUDE_DIR})

if(DG_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DG_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()

find_package(SDL2_image CONFIG REQUIRED)
# PNG assets decode straight into a texture's pixels, with no intermediate surface.
find_package(PNG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
# The promotion clips' titles go through cairo's font matching; videogen frees its caches.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Loopback servers in the HTTP tests and benchmarks.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The loopback server's compression bomb.
find_package(ZLIB REQUIRED)
find_package(utf8cpp CONFIG QUIET)
