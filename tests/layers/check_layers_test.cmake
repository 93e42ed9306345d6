# Feeds the layer check one small tree per case and expects it to refuse the
# includes that reach up, sideways or into Qt, in every spelling, and to
# accept the ones that follow the stack.
# Run as: cmake -DCHECK=…/check_layers.cmake -DWORK=<scratch folder> -P this file
set(cases
  # file | included line | expected (ok or fault)
  "imaging/a.cpp|#include \"catalogue/icon_id.h\"|fault"
  "imaging/a.cpp|#include <catalogue/icon_id.h>|fault"
  "imaging/a.cpp|#include \"../catalogue/icon_id.h\"|fault"
  "imaging/sub/a.cpp|#include \"../../catalogue/icon_id.h\"|fault"
  "animated/a.h|  #  include \"fixed/renderer.h\"|fault"
  "app/a.cpp|#include <QString>|fault"
  "catalogue/a.cpp|#include <QtCore/qglobal.h>|fault"
  "cli/a.cpp|#include \"gui/app/main_window.h\"|fault"
  "app/a.cpp|#include \"gui/widgets/drop_zone.h\"|fault"
  "platform/a.cpp|#include \"imaging/image.h\"|fault"
  "catalogue/a.cpp|#include \"../engine/icon_record.h\"|ok"
  "catalogue/a.cpp|#include \"catalogue/icon_id.h\"|ok"
  "gui/batch/a.cpp|#include \"gui/widgets/drop_zone.h\"|ok"
  "gui/batch/a.cpp|#include \"../widgets/drop_zone.h\"|ok"
  "gui/batch/a.cpp|#include <QWidget>|ok"
  "gui/main.cpp|#include \"gui/app/main_window.h\"|ok"
  "cli/a.cpp|#include \"app/app_state.h\"|ok"
  "imaging/a.cpp|#include <queue>|ok"
)
set(failed "")
set(n 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  math(EXPR n "${n} + 1")
  set(tree "${WORK}/case${n}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(got ok)
  else()
    set(got fault)
  endif()
  if(NOT got STREQUAL expected)
    list(APPEND failed "${file}: '${line}' gave ${got}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "The layer check judged wrongly:\n  ${text}")
endif()
