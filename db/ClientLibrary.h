#pragma once

#include <QString>

namespace db {

// On Windows the Firebird client is not linked in: the first call into it
// loads gds32.dll, else fbclient.dll, from beside the program, from the
// Firebird installation the registry names, or from the system's search
// path. When none can be used, every call fails as a server error would,
// with the text below as its message; this says which files were looked
// for, where, and why a file that was found could not be used. Empty when
// the library is there, and always on Linux, where it is linked.
QString clientLibraryProblem();

} // namespace db
