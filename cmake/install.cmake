# Installation: the programs in bin/, the library in a folder of its own that
# the programs' RUNPATH names, the manual pages, the sample configuration and
# texts. Programs that another part of the tree adds are installed when they
# exist.
include(GNUInstallDirs)
set(DOVRIN_LIBRARY_DIR lib/dovrin)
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
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dovrin)
add_subdirectory(man)

# "make package": a Debian package of the installation under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dovrin)
set(CPACK_PACKAGE_VENDOR "DOVRIN")
set(CPACK_PACKAGE_CONTACT "DOVRIN maintainers <dovrin@localhost>")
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
