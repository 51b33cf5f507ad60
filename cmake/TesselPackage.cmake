# CPack: two Debian packages from the install components. `tessel-cli` holds the command-line
# program (the engine is Qt-free, so it needs no Qt); `tessel` holds the dialog, and
# dpkg-shlibdeps names the Qt 6 libraries it links. Build them with `cpack -G DEB` in the
# build tree.
set(CPACK_PACKAGE_NAME tessel)
set(CPACK_PACKAGE_VENDOR "The NTv2 Tessel developers")
set(CPACK_PACKAGE_CONTACT
  "NTv2 Tessel maintainers <maintainers@users.noreply.c-seed-581820a5.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TESSEL_BUILD_DIALOG)
  list(APPEND CPACK_COMPONENTS_ALL dialog)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tessel-cli)
set(CPACK_DEBIAN_DIALOG_PACKAGE_NAME tessel)
# The window icon is an SVG: without Qt's SVG plug-in the window has none. dpkg-shlibdeps
# adds the libraries the dialog links.
set(CPACK_DEBIAN_DIALOG_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_DIALOG_PACKAGE_RECOMMENDS "tessel-cli, xdg-utils")
set(CPACK_COMPONENT_CLI_DESCRIPTION "extract part of an NTv2 distortion grid (command line)
tessel-cli shows the header of an NTv2 distortion grid (binary .gsb or
ASCII .asc) and extracts the part that covers a smaller area into a new
grid of either encoding, with a plain-text log. It runs the same checks
as the NTv2 Tessel dialog, for scripted releases of grids.")
set(CPACK_COMPONENT_DIALOG_DESCRIPTION "show and extract NTv2 distortion grids (desktop dialog)
NTv2 Tessel opens an NTv2 distortion grid (binary .gsb or ASCII .asc),
shows its header and tree of sub-grids, and extracts the part that covers
a smaller area into a new grid of either encoding, with a plain-text log.")

# Each package carries its copyright file and changelog, as Debian wants. They are left out
# of a plain `cmake --install`, which installs only the programs and their data.
function(tessel_debian_docs component package)
  set(dir ${CMAKE_BINARY_DIR}/debian/${package})
  set(PACKAGE ${package})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${dir}/changelog @ONLY)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) [^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REGEX REPLACE "\n([^\n])" "\n \\1" license "${license}")
  file(WRITE ${dir}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: NTv2 Tessel\n\n"
    "Files: *\n"
    "Copyright: 2026 The NTv2 Tessel developers\n"
    "License: Expat\n ${license}")
  add_custom_command(OUTPUT ${dir}/changelog.gz
    COMMAND gzip -n -9 -c ${dir}/changelog > ${dir}/changelog.gz
    DEPENDS ${dir}/changelog)
  add_custom_target(${package}-debian-docs ALL DEPENDS ${dir}/changelog.gz)
  install(FILES ${dir}/copyright ${dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endfunction()
if(UNIX AND NOT CMAKE_CROSSCOMPILING)
  tessel_debian_docs(cli tessel-cli)
  if(TESSEL_BUILD_DIALOG)
    tessel_debian_docs(dialog tessel)
  endif()
endif()

include(CPack)
