# Every dependency is a Debian 12 package; nothing is fetched or vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's BulletConfig.cmake lists a library it does not ship: use pkg-config instead.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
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
