#include "logformat/LocaleTimeFormat.h"

#include <QList>

namespace {

// One piece of a time pattern: a field such as "hh" or "AP", or literal text
// (quotes already removed).
struct Piece {
    bool field = false;
    QString text;
};

bool isFieldLetter(QChar c)
{
    return QStringView(u"hHmsztAa").contains(c);
}

// Reads a quoted literal starting at the opening quote; "''" is one quote.
QString readQuoted(const QString& pattern, qsizetype& i)
{
    QString literal;
    // Steps over the opening quote; on return i stands behind the closing one, or at the pattern's
    // end when the quote is never closed.
    ++i;
    while (i < pattern.size()) {
        if (pattern[i] == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal += '\'';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        literal += pattern[i++];
    }
    return literal;
}

QString readField(const QString& pattern, qsizetype& i)
{
    const QChar first = pattern[i];
    qsizetype end = i + 1;
    // A marker field is one letter with an optional P behind it, while the other fields are runs
    // of one repeated letter. The case of the two marker letters may differ, which markerCase
    // looks at later.
    if (first == 'A' || first == 'a') {
        if (end < pattern.size() && (pattern[end] == 'P' || pattern[end] == 'p'))
            ++end;
    } else {
        while (end < pattern.size() && pattern[end] == first)
            ++end;
    }
    const QString field = pattern.mid(i, end - i);
    i = end;
    return field;
}

QList<Piece> splitPattern(const QString& pattern)
{
    QList<Piece> pieces;
    auto appendLiteral = [&pieces](const QString& text) {
        if (!pieces.isEmpty() && !pieces.last().field)
            pieces.last().text += text;
        else
            pieces.append({ false, text });
    };
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        if (c == '\'' && i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            appendLiteral(QStringLiteral("'"));
            i += 2;
        } else if (c == '\'') {
            appendLiteral(readQuoted(pattern, i));
        } else if (isFieldLetter(c)) {
            pieces.append({ true, readField(pattern, i) });
        } else {
            appendLiteral(QString(pattern[i++]));
        }
    }
    return pieces;
}

qsizetype findField(const QList<Piece>& pieces, QStringView letters, qsizetype from = 0)
{
    for (qsizetype i = from; i < pieces.size(); ++i)
        if (pieces[i].field && letters.contains(pieces[i].text.front()))
            return i;
    return -1;
}

// The literal between two fields that follow each other; null where other
// fields stand between them or one is missing.
QString literalBetween(const QList<Piece>& pieces, qsizetype from, qsizetype to)
{
    if (from < 0 || to < 0)
        return {};
    // Adjacent fields have an empty but non-null literal, which the caller's isNull test tells
    // apart from no literal at all.
    if (to == from + 1)
        return QStringLiteral("");
    if (to == from + 2 && !pieces[from + 1].field)
        return pieces[from + 1].text;
    return {};
}

QString markerCase(const QString& field, const QString& text)
{
    const bool upper = field.front().isUpper();
    if (field.size() == 2 && field[1].isUpper() != upper)
        return text; // "Ap", "aP": the locale's own spelling
    return upper ? text.toUpper() : text.toLower();
}

} // namespace

TimeFormat timeFormatFromPattern(
    const QString& pattern, const QString& amText, const QString& pmText)
{
    const QList<Piece> pieces = splitPattern(pattern);
    const qsizetype hour = findField(pieces, u"hH");
    const qsizetype minute = findField(pieces, u"m", hour + 1);
    const qsizetype second = findField(pieces, u"s", minute + 1);
    const qsizetype marker = findField(pieces, u"Aa");

    TimeFormat format;
    format.leadingZero = hour >= 0 && pieces[hour].text.size() >= 2;
    format.twelveHour = hour >= 0 && marker >= 0 && pieces[hour].text.front() == 'h';
    format.markerFirst = format.twelveHour && marker < hour;

    const QString hourToMinute = literalBetween(pieces, hour, minute);
    const QString minuteToSecond = literalBetween(pieces, minute, second);
    if (!hourToMinute.isNull() && (second < 0 || hourToMinute == minuteToSecond))
        format.separator = hourToMinute;

    if (marker >= 0) {
        format.am = markerCase(pieces[marker].text, amText);
        format.pm = markerCase(pieces[marker].text, pmText);
    }
    return format;
}

TimeFormat timeFormatFromLocale(const QLocale& locale)
{
    return timeFormatFromPattern(
        locale.timeFormat(QLocale::LongFormat), locale.amText(), locale.pmText());
}
