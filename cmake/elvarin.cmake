# A library per layer folder: every .cpp below it. The Qt layer is the gui/
# folder alone, so no file name decides where a file lands.
function(elvarin_core_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  if(srcs)
    add_library(elvarin_${name} STATIC ${srcs})
    target_link_libraries(elvarin_${name} PUBLIC ${ARG_DEPS} PRIVATE elvarin_warnings)
    target_include_directories(elvarin_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  else()
    add_library(elvarin_${name} INTERFACE)
    target_link_libraries(elvarin_${name} INTERFACE ${ARG_DEPS})
    target_include_directories(elvarin_${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# The Qt layer's sources: everything under gui/ but the desktop program's entry.
function(elvarin_gui_sources out)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/gui/*.cpp ${CMAKE_SOURCE_DIR}/gui/*.h)
  list(FILTER srcs EXCLUDE REGEX "/gui/main\\.cpp$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()
