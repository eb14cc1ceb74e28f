// The parameter-marker rewriter on any statement text. Beyond what the
// sanitizers catch: every marker is one "?" of the text sent, and a text
// without ":" or "?" comes back unchanged.

#include "db/ParamMarkers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::RewrittenSql rewritten = db::rewriteParamMarkers(sql);
    if (rewritten.markerNames.size() > rewritten.text.count(u'?'))
        std::abort();
    if (!sql.contains(u':') && !sql.contains(u'?') && rewritten.text != sql)
        std::abort();
    if (rewritten.text.size() > sql.size())
        std::abort();
    return 0;
}
