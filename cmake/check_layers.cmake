# Fails the build when a file includes a header of a higher layer (or of a
# sibling on the same layer). Run as: cmake -DSOURCE_DIR=… -P check_layers.cmake
#
#   0 platform   files, paths, log, threads, settings file, OS services
#   1 i18n imaging
#   2 engine     what both engines share
#   3 animated fixed
#   4 batch catalogue update
#   5 app        application state (the non-Qt files of app/)
#   6 the Qt layer: every *_tab, *_window, *_dialog, *_widget file
#   7 the programs: app/main.cpp, cli/
set(rank_platform 0)
set(rank_i18n 1)
set(rank_imaging 1)
set(rank_engine 2)
set(rank_animated 3)
set(rank_fixed 3)
set(rank_batch 4)
set(rank_catalogue 4)
set(rank_update 4)
set(rank_app 5)
set(rank_cli 7)
set(gui_pattern "(_tab|_window|_dialog|_widget)\\.(cpp|h)$")

function(layer_of file out_rank out_folder)
  string(REGEX MATCH "^[a-z0-9_]+" folder "${file}")
  set(rank "${rank_${folder}}")
  if(file MATCHES "${gui_pattern}")
    set(rank 6)
    set(folder gui)
  elseif(file STREQUAL "app/main.cpp")
    set(rank 7)
  endif()
  set(${out_rank} "${rank}" PARENT_SCOPE)
  set(${out_folder} "${folder}" PARENT_SCOPE)
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/platform/*" "${SOURCE_DIR}/i18n/*" "${SOURCE_DIR}/imaging/*" "${SOURCE_DIR}/engine/*"
  "${SOURCE_DIR}/animated/*" "${SOURCE_DIR}/fixed/*" "${SOURCE_DIR}/batch/*" "${SOURCE_DIR}/catalogue/*"
  "${SOURCE_DIR}/update/*" "${SOURCE_DIR}/app/*" "${SOURCE_DIR}/cli/*")
foreach(file ${sources})
  if(NOT file MATCHES "\\.(cpp|h)$")
    continue()
  endif()
  layer_of("${file}" own_rank own_folder)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z0-9_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" header "${line}")
    layer_of("${header}" rank folder)
    if(rank STREQUAL "")
      continue()
    endif()
    if(rank GREATER own_rank OR (rank EQUAL own_rank AND NOT folder STREQUAL own_folder AND rank LESS 6))
      list(APPEND faults "${file} includes ${header}")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layer order broken (a file may include only lower layers):\n  ${text}")
endif()
