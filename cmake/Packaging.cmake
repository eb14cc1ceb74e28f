# `cpack` in the build folder: a Debian package on Linux (its dependencies
# found from the programs' shared libraries by dpkg-shlibdeps), a zip of the
# installed tree elsewhere.
set(CPACK_PACKAGE_NAME transfer-wizard)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Wizard that moves the data of a 2.0.6 database into a new 2.0.7 database")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Transfer wizard developers <transfer-wizard@localhost>")
endif()
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Qt loads its platform plugins at run time, so no library names them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
  set(CPACK_GENERATOR ZIP)
endif()

include(CPack)
