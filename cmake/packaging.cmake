# The Debian package: `cpack -G DEB` in the build folder makes
# elvarin_VERSION-RELEASE_ARCH.deb from the install rules, with the library
# dependencies found by dpkg-shlibdeps. The same sources give the same bytes
# (see package_date.cmake.in).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME elvarin)
set(CPACK_PACKAGE_VENDOR "Elvarin")
set(CPACK_PACKAGE_CONTACT "Elvarin support <support@elvarin.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated and framed catalogue icons for Castrelle")
# Lines as Debian shows them (at most 80 characters each).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Elvarin turns a small picture (PNG, JPEG, WebP or SVG) into catalogue icons"
  "for Castrelle: 24-frame animated APNG icons, where the picture pulses while"
  "one of ten effects plays around it, and 128x128 framed PNG icons in seven"
  "frame designs, each also in eight rotated directions and three monochrome"
  "variants, for one picture or a whole batch, then integrates them into"
  "Castrelle's icon catalogue."
  ""
  "The package holds the desktop program elvarin and the command-line program"
  "elvarin-cli, which does the same work without a display.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian ships programs; README "Packaging" gives the way to keep
# the symbols (a RelWithDebInfo build, `cpack -D CPACK_STRIP_FILES=OFF`).
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ELVARIN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://elvarin.app/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The interface's symbols (⚠ ✓ 🎯 …) come from these fonts; Qt's own dialogs
# (file and colour choosers, key names) speak the interface language with
# qt6-translations-l10n.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-dejavu-core, fonts-noto-core, fonts-noto-color-emoji, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(ELVARIN_PACKAGE_DATE_FILE ${CMAKE_BINARY_DIR}/package_date.txt)
add_custom_target(elvarin_package_date ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT=${ELVARIN_PACKAGE_DATE_FILE}
          -P ${CMAKE_SOURCE_DIR}/cmake/source_date.cmake
  BYPRODUCTS ${ELVARIN_PACKAGE_DATE_FILE} VERBATIM)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package_date.cmake.in ${CMAKE_BINARY_DIR}/package_date.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_date.cmake)

include(CPack)
