# The layers of the tree and what each may include. Every folder of engine/, game/ and
# app/ belongs to one layer; a layer's sources may include the headers of its own folders
# and of the layers it links (transitively), nothing else. The table is written at
# configure time and checked against the sources by tests/layering/CheckLayers.cmake.
#
#   layer_rules(NAME DIRS folder... [RECURSIVE] [LINKS layer...] [WRAPS header-prefix...])
#
# DIRS are folders below the source root (RECURSIVE: with their subfolders). WRAPS names
# the library headers (by prefix) that only this layer may include: the library stays
# behind it.
function(layer_rules name)
  cmake_parse_arguments(L "RECURSIVE" "" "DIRS;LINKS;WRAPS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY WH_LAYERS ${name})
  set_property(GLOBAL PROPERTY WH_LAYER_${name}_DIRS ${L_DIRS})
  set_property(GLOBAL PROPERTY WH_LAYER_${name}_RECURSIVE ${L_RECURSIVE})
  set_property(GLOBAL PROPERTY WH_LAYER_${name}_LINKS ${L_LINKS})
  set_property(GLOBAL PROPERTY WH_LAYER_${name}_WRAPS ${L_WRAPS})
endfunction()

# An engine layer: a static library of the .cpp files of its folders under engine/
# ("." for engine/ itself), linking the layers below it PUBLIC and the libraries it wraps
# PRIVATE.
#
#   engine_layer(NAME DIRS folder... [LINKS layer...] [PUBLIC lib...] [PRIVATE lib...]
#                [WRAPS header-prefix...])
function(engine_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LINKS;PUBLIC;PRIVATE;WRAPS" ${ARGN})
  set(sources)
  set(folders)
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
    cmake_path(SET folder NORMALIZE "engine/${dir}")
    string(REGEX REPLACE "/$" "" folder "${folder}")
    list(APPEND folders ${folder})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LINKS} ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  layer_rules(${name} DIRS ${folders} LINKS ${L_LINKS} WRAPS ${L_WRAPS})
endfunction()

# Writes the table for the check: per layer its folders, the folders it may include
# (a trailing "/" allows the subfolders too) and the library headers it wraps. A cycle
# among the layers stops the configuration: the arrows must point one way.
function(write_layer_table file)
  get_property(layers GLOBAL PROPERTY WH_LAYERS)
  set(text "set(LAYERS ${layers})\n")
  foreach(layer ${layers})
    # Every layer reachable through LINKS, breadth first.
    set(reached)
    get_property(queue GLOBAL PROPERTY WH_LAYER_${layer}_LINKS)
    while(queue)
      list(POP_FRONT queue next)
      if(next STREQUAL layer)
        message(FATAL_ERROR "Layer cycle: ${layer} reaches itself through its links")
      endif()
      if(NOT next IN_LIST layers)
        message(FATAL_ERROR "Layer ${layer} links ${next}, which is not a layer")
      endif()
      if(NOT next IN_LIST reached)
        list(APPEND reached ${next})
        get_property(more GLOBAL PROPERTY WH_LAYER_${next}_LINKS)
        list(APPEND queue ${more})
      endif()
    endwhile()
    set(allowed)
    foreach(visible ${layer} ${reached})
      get_property(dirs GLOBAL PROPERTY WH_LAYER_${visible}_DIRS)
      get_property(recursive GLOBAL PROPERTY WH_LAYER_${visible}_RECURSIVE)
      foreach(dir ${dirs})
        list(APPEND allowed ${dir})
        if(recursive)
          list(APPEND allowed ${dir}/)
        endif()
      endforeach()
    endforeach()
    get_property(dirs GLOBAL PROPERTY WH_LAYER_${layer}_DIRS)
    get_property(recursive GLOBAL PROPERTY WH_LAYER_${layer}_RECURSIVE)
    get_property(wraps GLOBAL PROPERTY WH_LAYER_${layer}_WRAPS)
    string(APPEND text "set(${layer}_DIRS ${dirs})\n")
    string(APPEND text "set(${layer}_RECURSIVE ${recursive})\n")
    string(APPEND text "set(${layer}_ALLOWED ${allowed})\n")
    string(APPEND text "set(${layer}_WRAPS ${wraps})\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
