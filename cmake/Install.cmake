# The installed layout: the two programs in bin/, the files they ship with in share/webgrab/.
# The programs find that folder relative to their own location (app/ShippedFiles.h), so an
# installed tree works wherever it is put, with no source tree beside it.
#
#   cmake --install build/<preset> --prefix DIR
#   cpack --preset app          (a .deb in build/app/, after cmake --build --preset app)
# WEBGRAB_INSTALL_DATADIR, WEBGRAB_INSTALL_MODULEDIR and the ways to them from bin/ are set
# beside the project's options.
install(TARGETS webgrab webgrab-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The headless program's physics module, a private library of the game's (found from the
# program's folder, app/HeadlessPhysics.cpp).
install(TARGETS webgrab-physics LIBRARY DESTINATION ${WEBGRAB_INSTALL_MODULEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets ${PROJECT_SOURCE_DIR}/sandbox
  DESTINATION ${WEBGRAB_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The packages the installed game needs besides the libraries it links, one a line.
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/packages/runtime _runtime REGEX "^[^#]")
list(TRANSFORM _runtime STRIP)
list(JOIN _runtime ", " _runtime_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "level-based 3D game: catch characters with a web and fling them away")
set(CPACK_PACKAGE_CONTACT "webgrab developers <webgrab@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# dpkg-shlibdeps names the packages of the linked libraries; the runtime list adds the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_runtime_depends}")
include(CPack)
