// The parameter-marker rewriter on any statement text. Beyond what the
// sanitizers catch: every marker is one "?" of the text sent, found at its
// recorded position, and a text without ":" or "?" comes back unchanged.

#include "db/ParamMarkers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const db::RewrittenSql rewritten = db::rewriteParamMarkers(sql);
    if (rewritten.markerNames.size() > rewritten.text.count(u'?'))
        std::abort();
    if (rewritten.markerPositions.size() != std::size_t(rewritten.markerNames.size()))
        std::abort();
    for (const qsizetype at : rewritten.markerPositions) {
        if (at < 0 || at >= rewritten.text.size() || rewritten.text[at] != u'?')
            std::abort();
    }
    if (!sql.contains(u':') && !sql.contains(u'?') && rewritten.text != sql)
        std::abort();
    if (rewritten.text.size() > sql.size())
        std::abort();
    return 0;
}
