# Fails the build when a file includes a header of a higher layer (or of a
# sibling on the same layer), or when a file outside the Qt layer includes Qt.
# Run as: cmake -DSOURCE_DIR=… -P check_layers.cmake
#
# A file's layer is its folder:
#   0 platform   files, paths, log, threads, settings file, OS services
#   1 i18n imaging
#   2 engine     what both engines share
#   3 animated fixed
#   4 batch catalogue update
#   5 project    catalogue projects, style files, incremental builds
#   6 app        application state, free of any toolkit
#   7 gui        the Qt layer: every window, dialog and widget
#   8 the programs: gui/main.cpp, cli/, svg_helper/ (only the first sees gui/)
# Every spelling of an include is resolved before it is ranked: "a/b.h",
# <a/b.h> and "../a/b.h" name the same header.
set(rank_platform 0)
set(rank_i18n 1)
set(rank_imaging 1)
set(rank_engine 2)
set(rank_animated 3)
set(rank_fixed 3)
set(rank_batch 4)
set(rank_catalogue 4)
set(rank_update 4)
set(rank_project 5)
set(rank_app 6)
set(rank_gui 7)
set(rank_cli 8)
set(rank_svg_helper 8)
set(program_rank 8)
set(layer_folders platform i18n imaging engine animated fixed batch catalogue update project app gui cli svg_helper)

# The layer of a path relative to the source folder ("" when it is none of ours).
function(layer_of path out_rank out_folder)
  string(REGEX MATCH "^[a-z0-9_]+" folder "${path}")
  set(rank "${rank_${folder}}")
  if(path STREQUAL "gui/main.cpp")
    set(rank ${program_rank})
  endif()
  set(${out_rank} "${rank}" PARENT_SCOPE)
  set(${out_folder} "${folder}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder ${layer_folders})
  list(APPEND globs "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${globs})

set(faults "")
foreach(file ${sources})
  layer_of("${file}" own_rank own_folder)
  get_filename_component(own_dir "${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^<\"]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    if(header MATCHES "^Qt?[A-Z][A-Za-z]*(/|$)")
      if(NOT own_folder STREQUAL "gui")
        list(APPEND faults "${file} includes the Qt header <${header}>")
      endif()
      continue()
    endif()
    # A quoted name that starts with a dot is relative to the including file.
    if(header MATCHES "^\\.\\.?/")
      cmake_path(APPEND own_dir "${header}" OUTPUT_VARIABLE resolved)
      cmake_path(NORMAL_PATH resolved)
      set(header "${resolved}")
    endif()
    layer_of("${header}" rank folder)
    if(rank STREQUAL "")
      continue()
    endif()
    # The command-line programs never see the Qt layer, though it ranks below them.
    if(rank GREATER own_rank OR (rank EQUAL own_rank AND NOT folder STREQUAL own_folder)
       OR (folder STREQUAL "gui" AND NOT own_folder STREQUAL "gui"))
      list(APPEND faults "${file} includes ${header}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer order broken (a file may include only lower layers):\n  ${text}")
endif()
