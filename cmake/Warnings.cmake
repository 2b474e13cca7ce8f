# Project-wide warning and sanitizer flags, applied through one interface target.
add_library(dg_options INTERFACE)
target_compile_options(dg_options INTERFACE -Wall -Wextra -Wpedantic)
if(DG_WERROR)
  target_compile_options(dg_options INTERFACE -Werror)
endif()
if(DG_SANITIZE)
  # -O1 keeps sanitized builds quick to compile and tests quick to run.
  target_compile_options(dg_options INTERFACE -O1 -fsanitize=address,undefined
                                              -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(dg_options INTERFACE -fsanitize=address,undefined)
endif()
if(DG_FUZZ)
  # Coverage for libFuzzer everywhere; only the fuzz targets link its driver. clang 14 cannot
  # emit the function-type check inside coroutines with coverage on, so that one check goes.
  target_compile_options(dg_options INTERFACE -O1 -g -fsanitize=fuzzer-no-link,address,undefined
                                              -fno-sanitize=function -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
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
# game includes (the JSON library alone is most of a small file's compile time).
function(dg_precompile target)
  target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <fmt/format.h> <functional>
                            <memory> <string> <vector>)
endfunction()
