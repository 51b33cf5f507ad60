# The Windows distribution, made by the cross-build: a folder "NTv2 Tessel" (tessel-cli.exe,
# tessel.exe once a target builds it beside tessel-cli.exe, the help page, LICENSE.txt), the
# portable archive of that folder and, with Debian's makensis, the installer of the same
# files (packaging/windows/tessel.nsi):
#   build-mingw/NTv2-Tessel-VERSION-portable.zip, build-mingw/NTv2-Tessel-VERSION-setup.exe
set(TESSEL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(TESSEL_DIST_NAME "NTv2 Tessel")
set(TESSEL_PORTABLE_ZIP ${CMAKE_BINARY_DIR}/NTv2-Tessel-${PROJECT_VERSION}-portable.zip)
set(TESSEL_INSTALLER ${CMAKE_BINARY_DIR}/NTv2-Tessel-${PROJECT_VERSION}-setup.exe)
configure_file(${PROJECT_SOURCE_DIR}/dialog/help/index.html ${TESSEL_DIST_DIR}/help/index.html @ONLY)

find_program(TESSEL_MAKENSIS makensis)
set(installer_commands "")
if(TESSEL_MAKENSIS)
  set(installer_commands
    COMMAND ${TESSEL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
            "-DSTAGE=${TESSEL_DIST_DIR}/${TESSEL_DIST_NAME}" -DOUTFILE=${TESSEL_INSTALLER}
            ${PROJECT_SOURCE_DIR}/packaging/windows/tessel.nsi)
else()
  message(WARNING "makensis not found (Debian's nsis): no Windows installer is built")
endif()

set(stage ${TESSEL_DIST_DIR}/${TESSEL_DIST_NAME})
add_custom_target(tessel-windows-dist ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/help
  COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_BINARY_DIR} -DTO=${stage} -DSTRIP=${CMAKE_STRIP}
          -P ${PROJECT_SOURCE_DIR}/cmake/TesselStagePrograms.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${TESSEL_DIST_DIR}/help/index.html ${stage}/help/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TESSEL_PORTABLE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TESSEL_DIST_DIR}
          ${CMAKE_COMMAND} -E tar cf ${TESSEL_PORTABLE_ZIP} --format=zip ${TESSEL_DIST_NAME}
  ${installer_commands}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/tessel.nsi
  BYPRODUCTS ${TESSEL_PORTABLE_ZIP} ${TESSEL_INSTALLER}
  COMMENT "Windows distribution: portable archive and installer"
  VERBATIM)
add_dependencies(tessel-windows-dist tessel-cli)
if(TARGET tessel)
  add_dependencies(tessel-windows-dist tessel)
endif()
