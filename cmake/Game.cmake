# The game: one static library per subsystem folder (dg_<folder>), in dependency order.
# Arrows point down only: a folder may use the folders listed before it, engine/ and sdk/.
set(DG_GAME_FOLDERS sdk common save analytics ads game internal_sdk crosspromo ui)

set(dg_previous "")
foreach(folder IN LISTS DG_GAME_FOLDERS)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    continue()
  endif()
  add_library(dg_${folder} STATIC ${sources})
  target_include_directories(dg_${folder} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(dg_${folder} PUBLIC dg_options engine ${dg_previous})
  dg_precompile(dg_${folder})
  set_property(GLOBAL APPEND PROPERTY DG_GAME_MODULES dg_${folder})
  list(APPEND dg_previous dg_${folder})
endforeach()

# Everything the game is made of, for the executable and the game's tests.
add_library(dg_game_all INTERFACE)
target_link_libraries(dg_game_all INTERFACE engine ${dg_previous})
