// The identifier check on any name, read as UTF-8 and as UTF-16: a name
// that passes is one the statement text can take as it stands.

#include "db/Error.h"
#include "transfer/Identifier.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

void check(const QString& name)
{
    const bool regular = transfer::isRegularIdentifier(name);
    if (regular != transfer::isRegularIdentifier(transfer::withoutTrailingBlanks(name)))
        std::abort();
    if (transfer::withoutTrailingBlanks(name).endsWith(u' '))
        std::abort();
    bool refused = false;
    try {
        transfer::requireRegularIdentifier(name, QStringLiteral("refused"));
    } catch (const std::exception& error) {
        refused = db::messageOf(error) == QLatin1String("refused");
    }
    if (refused == regular)
        std::abort();
    if (!regular)
        return;
    // Nothing in a passed name can end the quoted identifier or the
    // statement early.
    for (const QChar c : transfer::withoutTrailingBlanks(name)) {
        if (c == u'"' || c == u'\'' || c == u';' || c.isSpace() || c.isNull())
            std::abort();
    }
    const QString delimited = transfer::delimitedIdentifier(name);
    if (!delimited.startsWith(u'"') || !delimited.endsWith(u'"')
        || delimited.mid(1, delimited.size() - 2).contains(u'"'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    check(QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)));
    return 0;
}
