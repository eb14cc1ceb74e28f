# The Firebird client library and its ibase.h.
# Linux: Debian's firebird-dev (/usr/include/ibase.h, libfbclient.so).
# Windows: only the header, from the Firebird kit's include/ (or
# FBCLIENT_INCLUDE_DIR): the programs load gds32.dll or fbclient.dll at run
# time (db/ClientLibrary.cpp). The kit is found through the FIREBIRD
# environment variable, CMAKE_PREFIX_PATH, or the installer's default folders.
set(FIREBIRD_KIT_HINTS "$ENV{FIREBIRD}")
if(WIN32)
  file(GLOB FIREBIRD_DEFAULT_KITS "$ENV{ProgramFiles}/Firebird/Firebird_*")
  list(APPEND FIREBIRD_KIT_HINTS ${FIREBIRD_DEFAULT_KITS})
endif()

find_path(FBCLIENT_INCLUDE_DIR ibase.h
  HINTS ${FIREBIRD_KIT_HINTS} PATH_SUFFIXES include REQUIRED)
if(WIN32)
  set(FBCLIENT_LIBRARY "")
else()
  find_library(FBCLIENT_LIBRARY NAMES fbclient HINTS ${FIREBIRD_KIT_HINTS} REQUIRED)
endif()
