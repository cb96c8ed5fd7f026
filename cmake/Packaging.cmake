# Installing and packaging the program.
#
# `cmake --install` (`make install`) puts the program, its man page
# (gzip'd), its bash completion, the README and the LICENSE under the
# prefix. CPack makes the
# Debian package of an ELF build (the Debian files below in place of the
# LICENSE, whose text the copyright file holds) and the zip of the Windows
# build (the program, README.txt, LICENSE.txt and the manual as plain text,
# all with CR LF line ends).

include(GNUInstallDirs)

# Release builds for ELF systems are hardened as Debian hardens its packages
# (dpkg-buildflags with hardening=+all): a stack protector, fortified
# library calls, format strings checked, a program loaded anywhere (PIE)
# with its relocations read-only and bound at start. The sanitizer and fuzz
# builds stay as they are.
option(ZEPHALON_HARDEN "Harden Release builds as Debian's packages are" ON)
if(ZEPHALON_HARDEN AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT WIN32 AND NOT ZEPHALON_SANITIZE
   AND NOT ZEPHALON_FUZZ)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  target_compile_options(zephalon_core PUBLIC
    -fstack-protector-strong -Wformat -Werror=format-security -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  target_link_options(zephalon_core INTERFACE LINKER:-z,relro LINKER:-z,now)
  set_target_properties(zephalon_core zephalon PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

# Files of any size on 32-bit POSIX systems too (armhf): 64-bit offsets, as
# on every 64-bit system, where this changes nothing.
if(NOT WIN32)
  target_compile_definitions(zephalon_core PUBLIC _FILE_OFFSET_BITS=64)
endif()

# Text files for Windows readers: every line end CR LF.
function(zephalon_crlf_file input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)
endfunction()

set(ZEPHALON_MAINTAINER "The zephalon authors <zephalon@example.org>"
  CACHE STRING "The packages' maintainer, name and address")
set(ZEPHALON_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

if(WIN32)
  zephalon_crlf_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${ZEPHALON_PACKAGE_DIR}/README.txt)
  zephalon_crlf_file(${PROJECT_SOURCE_DIR}/LICENSE ${ZEPHALON_PACKAGE_DIR}/LICENSE.txt)
  set(documents ${ZEPHALON_PACKAGE_DIR}/README.txt ${ZEPHALON_PACKAGE_DIR}/LICENSE.txt)
  # The manual as plain text, for Notepad, where groff is (`make package`
  # makes the zip only there): the page made for Windows (-rwindows=1), its
  # examples and keys Windows' own.
  find_program(GROFF_PROGRAM groff)
  if(GROFF_PROGRAM)
    add_custom_command(OUTPUT ${ZEPHALON_PACKAGE_DIR}/zephalon.lf.txt
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEPHALON_PACKAGE_DIR}
      COMMAND ${GROFF_PROGRAM} -man -Tascii -P-cbou -rwindows=1 ${CMAKE_BINARY_DIR}/zephalon.1 > ${ZEPHALON_PACKAGE_DIR}/zephalon.lf.txt
      DEPENDS ${CMAKE_BINARY_DIR}/zephalon.1 VERBATIM)
    zephalon_crlf_file(${ZEPHALON_PACKAGE_DIR}/zephalon.lf.txt ${ZEPHALON_PACKAGE_DIR}/zephalon.txt)
    list(APPEND documents ${ZEPHALON_PACKAGE_DIR}/zephalon.txt)
  endif()
  add_custom_target(zephalon_documents ALL DEPENDS ${documents})

  # All in the zip's one folder: the program keeps its files in the folder
  # it is started in.
  install(TARGETS zephalon RUNTIME DESTINATION .)
  install(FILES ${documents} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zephalon-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  # gzip -n: no name and no time stamp, so the same page gives the same bytes.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  function(zephalon_gzip_file input output)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEPHALON_PACKAGE_DIR}
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${input} > ${output}
      DEPENDS ${input} VERBATIM)
  endfunction()

  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${ZEPHALON_PACKAGE_DIR}/changelog @ONLY)
  # The copyright file in Debian's machine-readable form, its licence the
  # text of LICENSE (Debian calls the MIT licence Expat).
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n" copyright_line "${license}")
  set(ZEPHALON_COPYRIGHT "${CMAKE_MATCH_1}")
  string(FIND "${license}" "${copyright_line}" at)
  string(LENGTH "${copyright_line}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${license}" ${at} -1 license)
  string(REGEX REPLACE "\n$" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REGEX REPLACE "\n" "\n " ZEPHALON_LICENSE_TEXT " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${ZEPHALON_PACKAGE_DIR}/copyright @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  zephalon_gzip_file(${CMAKE_BINARY_DIR}/zephalon.1 ${ZEPHALON_PACKAGE_DIR}/zephalon.1.gz)
  zephalon_gzip_file(${ZEPHALON_PACKAGE_DIR}/changelog ${ZEPHALON_PACKAGE_DIR}/changelog.gz)
  add_custom_target(zephalon_documents ALL DEPENDS
    ${ZEPHALON_PACKAGE_DIR}/zephalon.1.gz ${ZEPHALON_PACKAGE_DIR}/changelog.gz)

  set(ZEPHALON_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zephalon)
  install(TARGETS zephalon RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  # A stripped program also loses the compilers' notes, as Debian strips.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:zephalon>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT program)
  install(FILES ${ZEPHALON_PACKAGE_DIR}/zephalon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  # Where bash-completion loads it from, by the command's name.
  install(FILES packaging/bash-completion/zephalon DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
    COMPONENT completion)
  install(FILES README.md DESTINATION ${ZEPHALON_DOCDIR} COMPONENT readme)
  install(FILES LICENSE DESTINATION ${ZEPHALON_DOCDIR} COMPONENT license)
  # The Debian package's own, never part of a plain install.
  install(FILES ${ZEPHALON_PACKAGE_DIR}/copyright ${ZEPHALON_PACKAGE_DIR}/changelog.gz
    DESTINATION ${ZEPHALON_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program manual completion readme debian)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_NAME zephalon)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZEPHALON_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  if(CMAKE_CROSSCOMPILING)
    # A cross build's package is for the processor it builds for, and its
    # libraries are the cross toolchain's.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL arm)
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
    else()
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
  endif()
endif()

set(CPACK_PACKAGE_NAME zephalon)
set(CPACK_PACKAGE_VENDOR "the zephalon authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "follow one daily market reading, the tick")
# The description's text itself, not its file: CPack reads a description
# file as markup for the installers that take it, and the Debian package
# then shows an apostrophe as "&apos;".
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
include(CPack)
