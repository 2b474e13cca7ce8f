# Project-wide warning and sanitizer flags, applied through one interface target.
add_library(dg_options INTERFACE)
target_compile_options(dg_options INTERFACE -Wall -Wextra -Wpedantic)
if(DG_WERROR)
  target_compile_options(dg_options INTERFACE -Werror)
endif()
# GCC 12's object-size checks misread libstdc++'s own string copies once -O2/-O3 inlines
# them (every report points inside char_traits.h, never at our code); they stay on in debug.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(dg_gcc12_false_positives
      -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
  target_compile_options(dg_options INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:${dg_gcc12_false_positives}>")
endif()
# The sanitizer build: ASan and UBSan, and with DG_FUZZ (clang) the coverage libFuzzer
# needs, so the fuzz targets build from the same objects as the sanitized tests.
if(DG_SANITIZE OR DG_FUZZ)
  set(dg_sanitizers address,undefined)
  if(DG_FUZZ)
    set(dg_sanitizers fuzzer-no-link,${dg_sanitizers})
  endif()
  # -O1 keeps sanitized builds quick to compile and tests quick to run.
  target_compile_options(dg_options INTERFACE -O1 -fsanitize=${dg_sanitizers}
                                              -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14 cannot emit the function-type check inside coroutines with coverage on.
    target_compile_options(dg_options INTERFACE -fno-sanitize=function)
  endif()
  target_link_options(dg_options INTERFACE -fsanitize=address,undefined)
endif()

# dg_link_whole(target libs...) links the libraries and keeps every object of the static
# ones: types register from static initialisers that nothing else references. Each archive
# is named once, whole, ahead of the normal link line; later mentions of it then add
# nothing, so dependency-order repeats cannot define a symbol twice. The aggregates
# `engine` and `dg_game_all` stand for their modules.
function(dg_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  get_property(engine_modules GLOBAL PROPERTY DG_ENGINE_MODULES)
  get_property(game_modules GLOBAL PROPERTY DG_GAME_MODULES)
  set(expanded "")
  foreach(lib IN LISTS ARGN)
    if(lib STREQUAL "engine")
      list(APPEND expanded ${engine_modules})
    elseif(lib MATCHES "^dg_" AND TARGET ${lib} AND NOT lib STREQUAL "dg_game_all")
      # A game module brings the game modules before it.
      list(FIND game_modules ${lib} at)
      if(at GREATER_EQUAL 0)
        list(SUBLIST game_modules 0 ${at} before)
        list(APPEND expanded ${before} ${lib})
      else()
        list(APPEND expanded ${lib})
      endif()
    elseif(lib STREQUAL "dg_game_all")
      list(APPEND expanded ${game_modules})
    else()
      list(APPEND expanded ${lib})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES expanded)
  set(archives "")
  foreach(lib IN LISTS expanded)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND archives "$<TARGET_FILE:${lib}>")
      endif()
    endif()
  endforeach()
  if(archives)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives}
                        "LINKER:--no-whole-archive")
  endif()
endfunction()

# dg_precompile(target) precompiles the heavy headers nearly every file of the engine and the
# game includes (the JSON library alone is most of a small file's compile time). The header is
# built once, in dg_pch, and every other target reuses it: the macros that differ between
# targets never appear in these headers, which is what GCC and clang ask of a shared one.
set(DG_PCH_HEADERS <nlohmann/json.hpp> <fmt/format.h> <functional> <memory> <string> <vector>)
function(dg_precompile target)
  if(NOT TARGET dg_pch)
    file(WRITE "${CMAKE_BINARY_DIR}/dg_pch.cpp" "// The shared precompiled header is built here.\n")
    add_library(dg_pch STATIC "${CMAKE_BINARY_DIR}/dg_pch.cpp")
    target_link_libraries(dg_pch PRIVATE dg_options nlohmann_json::nlohmann_json fmt::fmt)
    target_precompile_headers(dg_pch PRIVATE ${DG_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM dg_pch)
endfunction()
