# What `cmake --install` puts under the prefix: the programs, the desktop
# entry, the icon, the AppStream metainfo, the manual pages and the package
# documents. The manual pages and the changelog go in compressed, as Debian
# ships them.
include(GNUInstallDirs)

set(ELVARIN_PACKAGE_RELEASE 1)
set(ELVARIN_PACKAGE_VERSION ${PROJECT_VERSION}-${ELVARIN_PACKAGE_RELEASE})

set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${compressed_dir}/changelog.Debian @ONLY)
set(man_pages elvarin-cli.1)
if(ELVARIN_GUI)
  list(APPEND man_pages elvarin.1)
endif()
set(compressed_files)
foreach(page ${man_pages})
  add_custom_command(
    OUTPUT ${compressed_dir}/${page}.gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/man/${page} > ${compressed_dir}/${page}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/data/man/${page}
    VERBATIM)
  list(APPEND compressed_files ${compressed_dir}/${page}.gz)
endforeach()
add_custom_command(
  OUTPUT ${compressed_dir}/changelog.Debian.gz
  COMMAND gzip -9n -c ${compressed_dir}/changelog.Debian > ${compressed_dir}/changelog.Debian.gz
  DEPENDS ${compressed_dir}/changelog.Debian
  VERBATIM)
list(APPEND compressed_files ${compressed_dir}/changelog.Debian.gz)
add_custom_target(elvarin_compressed_docs ALL DEPENDS ${compressed_files})

install(TARGETS elvarin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(page ${man_pages})
  install(FILES ${compressed_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${compressed_dir}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME elvarin)

if(ELVARIN_GUI)
  install(TARGETS elvarin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/data/${ELVARIN_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/data/${ELVARIN_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${ELVARIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY ${ELVARIN_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

# Shell completion, made by the built program from its option table.
set(completion_dir ${CMAKE_BINARY_DIR}/completion)
set(completion_files ${completion_dir}/elvarin-cli ${completion_dir}/_elvarin-cli ${completion_dir}/elvarin-cli.fish)
add_custom_command(
  OUTPUT ${completion_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${completion_dir}
  COMMAND elvarin-cli completion bash --out ${completion_dir}/elvarin-cli
  COMMAND elvarin-cli completion zsh --out ${completion_dir}/_elvarin-cli
  COMMAND elvarin-cli completion fish --out ${completion_dir}/elvarin-cli.fish
  DEPENDS elvarin-cli
  COMMENT "Writing the shell completion of elvarin-cli"
  VERBATIM)
add_custom_target(elvarin_completion ALL DEPENDS ${completion_files})
install(FILES ${completion_dir}/elvarin-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${completion_dir}/_elvarin-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completion_dir}/elvarin-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
