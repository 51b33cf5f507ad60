# What `cmake --install` puts under the prefix, in two components: `cli` (tessel-cli and its
# manual page) and `dialog` (tessel, its help, icon, desktop entry, file types, AppStream
# metainfo and manual page). A configure with the dialog off installs the CLI alone.
include(GNUInstallDirs)

set(TESSEL_APP_ID org.ntv2tessel.Tessel)
# The help page's folder under the prefix; the dialog finds it from its own folder.
set(TESSEL_INSTALL_HELPDIR ${CMAKE_INSTALL_DATADIR}/tessel/help)
file(RELATIVE_PATH TESSEL_HELP_FROM_BINDIR
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tessel/help)

# Dates in what is shipped come from the last commit (or SOURCE_DATE_EPOCH when set), so two
# builds of one commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TESSEL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE TESSEL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR TESSEL_SOURCE_DATE_EPOCH STREQUAL "")
    set(TESSEL_SOURCE_DATE_EPOCH 0)
  endif()
endif()

# Manual pages from the programs' own --help text, so the two never differ.
find_program(TESSEL_HELP2MAN help2man)
if(NOT TESSEL_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  message(WARNING "help2man not found: no manual pages are built or installed")
endif()

function(tessel_install_program target component summary)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  if(NOT TESSEL_HELP2MAN OR CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  # Examples, environment, files, see also by hand; the exit statuses from --help.
  if(NOT TARGET tessel-man-sections)
    add_executable(tessel-man-sections ${PROJECT_SOURCE_DIR}/packaging/ManSections.cpp)
    target_link_libraries(tessel-man-sections PRIVATE tessel_base)
  endif()
  set(sections ${PROJECT_SOURCE_DIR}/packaging/man/${target}.h2m)
  set(include ${CMAKE_BINARY_DIR}/man/${target}.h2m)
  # The dialog answers --help without a window; offscreen it needs no display either way.
  # The page's date is the last commit's (SOURCE_DATE_EPOCH), not the build's.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:tessel-man-sections> ${sections} ${include} $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            SOURCE_DATE_EPOCH=${TESSEL_SOURCE_DATE_EPOCH}
            ${TESSEL_HELP2MAN} --no-info --no-discard-stderr
            --version-string=${PROJECT_VERSION} --name=${summary} --include=${include}
            --output=${page} $<TARGET_FILE:${target}>
    # -n: no time stamp in the archive, so the page is the same at every build.
    COMMAND gzip -n -9 -f ${page}
    DEPENDS ${target} tessel-man-sections ${sections}
    COMMENT "Manual page ${target}(1)"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()

function(tessel_install_desktop_files)
  set(component dialog)
  # The help page as the build made it, its version filled in.
  install(DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help/ DESTINATION ${TESSEL_INSTALL_HELPDIR}
          COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/dialog/icons/tessel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TESSEL_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${component})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessel-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tessel.xml
          COMPONENT ${component})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${TESSEL_APP_ID}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/${TESSEL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${TESSEL_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${component})
endfunction()
