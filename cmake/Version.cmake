# The commit the build is made from, for `webgrab --version`: WEBGRAB_COMMIT when it is given
# (a build from an exported tree can pass the commit it was exported from), else what git says
# of the source tree at configure time, else "unknown (not built from a git checkout)".
set(WEBGRAB_COMMIT "" CACHE STRING "Commit of the build; empty: asked of git at configure time")
if(WEBGRAB_COMMIT)
  set(WEBGRAB_BUILD_COMMIT "${WEBGRAB_COMMIT}")
else()
  set(WEBGRAB_BUILD_COMMIT "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the source tree's own checkout counts, not a repository it was unpacked inside.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
      OUTPUT_VARIABLE _git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" _source_top)
    if(_git_top AND EXISTS "${_git_top}")
      file(REAL_PATH "${_git_top}" _git_top)
    endif()
    if(_git_top STREQUAL _source_top)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --short=12 HEAD
        OUTPUT_VARIABLE WEBGRAB_BUILD_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE _git_result ERROR_QUIET)
      if(NOT _git_result EQUAL 0)
        set(WEBGRAB_BUILD_COMMIT "")
      endif()
    endif()
  endif()
  if(NOT WEBGRAB_BUILD_COMMIT)
    set(WEBGRAB_BUILD_COMMIT "unknown (not built from a git checkout)")
  endif()
endif()
message(STATUS "webgrab ${PROJECT_VERSION}, commit ${WEBGRAB_BUILD_COMMIT}")
