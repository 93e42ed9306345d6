# Run at every build (cmake -DSOURCE_DIR=... -DOUT=... -P): writes to OUT the
# date the Debian package of this build carries, that of the sources'
# last commit, or without git the main CMakeLists' date. Taken when the
# programs are built rather than when cpack runs, so a repository that moves
# on after the build (a commit, a pull) does not change the package of the
# same build. The file is rewritten only when the date changes.
execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE git_status ERROR_QUIET)
if(NOT git_status EQUAL 0 OR NOT date MATCHES "^[0-9]+$")
  file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" date "%s" UTC)
endif()
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL "${date}\n")
  file(WRITE "${OUT}" "${date}\n")
endif()
