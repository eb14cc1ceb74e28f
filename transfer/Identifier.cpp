/*
 * Tests names and turns them into delimited identifiers, working on the name less its trailing
 * blanks. The quoting functions neither test nor escape, so a name has to pass isRegularIdentifier
 * first.
 */
#include "transfer/Identifier.h"

#include <stdexcept>

namespace transfer {

QString withoutTrailingBlanks(const QString& name)
{
    qsizetype end = name.size();
    while (end > 0 && name.at(end - 1) == QLatin1Char(' '))
        --end;
    return name.left(end);
}

bool isRegularIdentifier(const QString& name)
{
    const QString trimmed = withoutTrailingBlanks(name);
    // A name of blanks only is empty by now, and front() may not be called on an empty string.
    if (trimmed.isEmpty() || !trimmed.front().isLetter())
        return false;
    for (const QChar c : trimmed) {
        if (!c.isLetter() && !c.isDigit() && c != QLatin1Char('$') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QString delimitedIdentifier(const QString& regularIdentifier)
{
    QString name = withoutTrailingBlanks(regularIdentifier);
    // Only a to z are shifted: gen_abc becomes "GEN_ABC", while a letter outside that range keeps
    // its case.
    for (QChar& c : name) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString exactQuotedIdentifier(const QString& regularIdentifier)
{
    return QLatin1Char('"') + withoutTrailingBlanks(regularIdentifier) + QLatin1Char('"');
}

void requireRegularIdentifier(const QString& name, const QString& refusal)
{
    if (!isRegularIdentifier(name))
        throw std::runtime_error(refusal.toStdString());
}

} // namespace transfer
