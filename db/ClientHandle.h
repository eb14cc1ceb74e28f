#pragma once

namespace db::detail {

// The client library's handle of a connection, transaction or statement, as
// its header declares it (FB_API_HANDLE), so that a header of the layer can
// hold one without that header; the layer's sources check that the two agree.
#if defined(_LP64) || defined(__LP64__) || defined(__arch64__) || defined(_WIN64)
using ClientHandle = unsigned int;
#else
using ClientHandle = void*;
#endif

struct HandleAccess;

} // namespace db::detail
