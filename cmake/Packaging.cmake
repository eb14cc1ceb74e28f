# `cpack` in the build folder: a Debian package on Linux (its dependencies
# found from the programs' shared libraries by dpkg-shlibdeps), an NSIS
# installer on Windows, a zip of the installed tree elsewhere.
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
elseif(WIN32)
  # One installer for both programs (Qt linked in), with a Start-menu entry
  # for the wizard and an uninstaller; /S /D=C:\Folder installs silently.
  # It brings no Firebird client: the shop's Firebird kit has it.
  set(CPACK_GENERATOR NSIS)
  set(CPACK_PACKAGE_VENDOR "TRONEK")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Transfer Wizard")
  set(CPACK_NSIS_DISPLAY_NAME "Transfer Wizard ${PROJECT_VERSION}")
  set(CPACK_NSIS_PACKAGE_NAME "Transfer Wizard")
  set(CPACK_PACKAGE_EXECUTABLES TransferWizard "Transfer Wizard")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    # makensis's default stub is 32-bit, and its Program Files the 32-bit one.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  endif()
  # Qt is linked in statically under the LGPL-3: the note says how to relink.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows/QT-LGPL-NOTE.txt DESTINATION .)
  foreach(licence LGPL-3 GPL-3)
    if(EXISTS /usr/share/common-licenses/${licence})
      install(FILES /usr/share/common-licenses/${licence} DESTINATION licenses RENAME ${licence}.txt)
    endif()
  endforeach()
else()
  set(CPACK_GENERATOR ZIP)
endif()

include(CPack)
