#pragma once

#include <QString>

namespace transfer {

// True when the name, less its trailing blanks, is a regular SQL identifier:
// a letter of any alphabet, then letters, digits, "$" and "_" only. Only such
// a name may be written into a statement's text, where nothing can change
// what the statement does.
bool isRegularIdentifier(const QString& name);

// The name less its trailing blanks, as operator-facing messages show it.
QString withoutTrailingBlanks(const QString& name);

// A regular identifier as the server reads it unquoted (trailing blanks
// dropped, ASCII letters upper-cased), written as a delimited identifier so
// that a name the server also knows as a keyword (ADMIN, for one) still names
// the object. Only for names that passed isRegularIdentifier.
QString delimitedIdentifier(const QString& regularIdentifier);

// The name exactly as stored (trailing blanks dropped, letters' case kept),
// written as a delimited identifier, so that it names that object and no
// other: "GEN_abc" stays distinct from GEN_ABC. Only for names that passed
// isRegularIdentifier, which can hold no quote.
QString exactQuotedIdentifier(const QString& regularIdentifier);

// Raises std::runtime_error with the given message (UTF-8) unless the name
// is a regular identifier: a refusal of the program's own, not the server's.
void requireRegularIdentifier(const QString& name, const QString& refusal);

} // namespace transfer
