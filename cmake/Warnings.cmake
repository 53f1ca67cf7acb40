# Project-wide compile settings, applied to our own targets through webgrab_settings.
add_library(webgrab_settings INTERFACE)
target_compile_options(webgrab_settings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # g++ 12 reports impossible overlaps inside std::string at -O2 and above (its bug 105329).
  target_compile_options(webgrab_settings INTERFACE -Wno-restrict)
endif()
if(WEBGRAB_WERROR)
  target_compile_options(webgrab_settings INTERFACE -Werror)
endif()
target_compile_definitions(webgrab_settings INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  WEBGRAB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

if(WEBGRAB_SANITIZE)
  # g++ leaves float-cast-overflow out of -fsanitize=undefined; it is undefined behaviour too.
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(webgrab_settings INTERFACE ${_san})
  target_link_options(webgrab_settings INTERFACE ${_san})
endif()
if(WEBGRAB_TSAN)
  target_compile_options(webgrab_settings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(webgrab_settings INTERFACE -fsanitize=thread)
endif()
if(WEBGRAB_COVERAGE)
  # Counters for scripts/coverage.sh; -O0 keeps every line its own count. The suite's threads
  # count too, so the counters are updated atomically (else gcov reads negative branch counts).
  target_compile_options(webgrab_settings INTERFACE --coverage -O0 -fprofile-update=atomic)
  target_link_options(webgrab_settings INTERFACE --coverage)
endif()
