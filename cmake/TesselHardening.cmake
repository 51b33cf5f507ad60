# Debian's hardening flags (dpkg-buildflags with every hardening feature: _FORTIFY_SOURCE,
# the stack protector, format checks, a read-only relocation table bound at start-up) on
# every optimised native build, so what the packages ship is what the tests ran. Their
# optimisation and debug flags are left to the build type, their file-prefix map to ours.
# Not under the sanitizers (they replace the checked functions) or without optimisation
# (_FORTIFY_SOURCE needs it).
option(TESSEL_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(TESSEL_DPKG_BUILDFLAGS dpkg-buildflags)
if(TESSEL_HARDENING AND TESSEL_DPKG_BUILDFLAGS AND UNIX AND NOT CMAKE_CROSSCOMPILING
   AND NOT TESSEL_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${TESSEL_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g[0-9]*|O[0-9gs]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    list(APPEND TESSEL_HARDENING_FLAGS ${flags})
  endforeach()
  message(STATUS "Hardening flags: ${TESSEL_HARDENING_FLAGS}")
endif()
