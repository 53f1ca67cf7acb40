# Every dependency is a Debian 12 package; nothing is fetched or vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's BulletConfig.cmake lists a library it does not ship: use pkg-config instead.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
# SQLite from its static archive where the system has one: each shared library costs the
# program's start its loading and the binding of its symbols (SQLite's are all bound at load),
# and only the prefs backend calls it.
find_library(WEBGRAB_SQLITE3_ARCHIVE NAMES libsqlite3.a)
if(WEBGRAB_SQLITE3_ARCHIVE)
  add_library(webgrab_sqlite3 INTERFACE)
  target_include_directories(webgrab_sqlite3 SYSTEM INTERFACE ${SQLite3_INCLUDE_DIRS})
  target_link_libraries(webgrab_sqlite3 INTERFACE ${WEBGRAB_SQLITE3_ARCHIVE} Threads::Threads
    ${CMAKE_DL_LIBS} m)
else()
  add_library(webgrab_sqlite3 ALIAS SQLite::SQLite3)
endif()
find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
# The window finds the UI's font through fontconfig.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(CLI11 CONFIG REQUIRED)

if(WEBGRAB_TESTS)
  find_package(GTest REQUIRED)
endif()
if(WEBGRAB_BENCH)
  find_package(benchmark REQUIRED)
endif()
