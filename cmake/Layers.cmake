# One static library per layer. Sources are collected from the layer's folders so
# that adding a file needs no edit here; the link dependencies given to each layer
# are what keeps the layering (the engine never links anything above it).
function(skyfort_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/layer_${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  if(SKYFORT_UNITY)
    # The layer's files share most of what they include, so compiling them in groups
    # parses those headers once per group: the clean build (CI's) is several times
    # cheaper. A file's internal names must therefore be unique within its layer.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  target_link_libraries(${name} PUBLIC skyfort_options ${L_DEPS})
endfunction()
