# Installation: the programs in bin/, the library in a folder of its own that
# the programs' RUNPATH names, the manual pages, the sample configuration and
# texts, the documentation. Programs that another part of the tree adds are
# installed when they exist.
include(GNUInstallDirs)
# The library's folder is private to the programs, so the dynamic linker's
# cache never needs to know it: on a system that keeps libraries by
# architecture (Debian's lib/x86_64-linux-gnu) it is dovrin/ inside that
# folder, else lib/dovrin.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(DOVRIN_LIBRARY_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/dovrin)
else()
  set(DOVRIN_LIBRARY_DIR lib/dovrin)
endif()
file(RELATIVE_PATH DOVRIN_BIN_TO_LIBRARY /${CMAKE_INSTALL_BINDIR} /${DOVRIN_LIBRARY_DIR})
install(TARGETS vivoraru LIBRARY DESTINATION ${DOVRIN_LIBRARY_DIR})
foreach(program dovrin dovrin-dos dovrin-preview dovrin-config dovrin-print)
  if(TARGET ${program})
    # In the build tree the library lies beside the programs.
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${DOVRIN_BIN_TO_LIBRARY}"
      BUILD_RPATH "$ORIGIN")
    set_property(TARGET ${program} APPEND PROPERTY LINK_OPTIONS -Wl,--enable-new-dtags)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES examples/XELCFG.CFG examples/LETTER.TXT examples/PRICES.TXT examples/README.TXT
  examples/DOVRIN.CTL
  DESTINATION ${CMAKE_INSTALL_DATADIR}/dovrin)
add_subdirectory(man)

# The documentation, compressed as Debian wants it (the copyright file
# never is), with no time stamp inside, so the same text gives the same bytes.
set(DOVRIN_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
if("$ENV{DEBEMAIL}" STREQUAL "" OR "$ENV{DEBFULLNAME}" STREQUAL "")
  set(DOVRIN_MAINTAINER "DOVRIN maintainers <maintainers@dovrin.invalid>")
endif()
set(DOVRIN_MAINTAINER "${DOVRIN_MAINTAINER}" CACHE STRING
  "The Debian package's maintainer, \"Name <address>\" (default: DEBFULLNAME and DEBEMAIL)")
set(DOVRIN_VERSION ${PROJECT_VERSION})
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(doc ${CMAKE_BINARY_DIR}/doc)
configure_file(cmake/debian/changelog.in ${doc}/changelog @ONLY)
set(gzip_file "import gzip, sys; open(sys.argv[2], 'wb').write(gzip.compress(open(sys.argv[1], 'rb').read(), 9, mtime=0))")
add_custom_command(OUTPUT ${doc}/README.md.gz ${doc}/changelog.gz
  COMMAND ${Python3_EXECUTABLE} -c "${gzip_file}" ${CMAKE_SOURCE_DIR}/README.md ${doc}/README.md.gz
  COMMAND ${Python3_EXECUTABLE} -c "${gzip_file}" ${doc}/changelog ${doc}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${doc}/changelog
  COMMENT "Documentation, compressed" VERBATIM)
add_custom_target(documentation ALL DEPENDS ${doc}/README.md.gz ${doc}/changelog.gz)
install(FILES ${doc}/README.md.gz ${doc}/changelog.gz cmake/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dovrin)

# "make package": a Debian package of the installation under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dovrin)
set(CPACK_PACKAGE_VENDOR "DOVRIN")
set(CPACK_PACKAGE_CONTACT "${DOVRIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prints plain text files on a PCL printer from full-screen forms")
set(CPACK_PACKAGE_DESCRIPTION "DOVRIN prints plain text files on a PCL LaserJet-class printer, or writes
the printer stream to a disk file, driven from full-screen forms in a text
terminal. Includes the screen handler library, dovrin-dos (the handler
linked in), dovrin-print (the same printing from a command line),
dovrin-preview (the printer stream as PDF or PNG pages),
dovrin-config for the configuration file, the manual pages and the samples.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries found by dpkg-shlibdeps: the font the preview draws
# with, which it finds through fontconfig at run time (a face with Courier's
# metrics, else the one it falls back to).
if(TARGET dovrin-preview)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-urw-base35 | fonts-liberation | fonts-dejavu-core")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, man-db")
set(CPACK_STRIP_FILES ON)
include(CPack)
