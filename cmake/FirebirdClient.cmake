# The Firebird client library and its ibase.h.
# Linux: Debian's firebird-dev (/usr/include/ibase.h, libfbclient.so).
# Windows: the Firebird kit's include/ and lib/; its import library is
# fbclient_ms.lib (for MSVC, and usable by MinGW), and gds32 is the name the
# client also goes by where installed for older programs. The kit is found
# through the FIREBIRD environment variable, CMAKE_PREFIX_PATH, or the
# installer's default folders. The kit's bitness must match the build's.
set(FIREBIRD_KIT_HINTS "$ENV{FIREBIRD}")
if(WIN32)
  file(GLOB FIREBIRD_DEFAULT_KITS "$ENV{ProgramFiles}/Firebird/Firebird_*")
  list(APPEND FIREBIRD_KIT_HINTS ${FIREBIRD_DEFAULT_KITS})
endif()

find_path(FBCLIENT_INCLUDE_DIR ibase.h
  HINTS ${FIREBIRD_KIT_HINTS} PATH_SUFFIXES include REQUIRED)
find_library(FBCLIENT_LIBRARY NAMES fbclient fbclient_ms gds32
  HINTS ${FIREBIRD_KIT_HINTS} PATH_SUFFIXES lib REQUIRED)
