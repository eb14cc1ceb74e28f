/*
 * Turns one found problem into text for the terminal: a heading line with severity, place and
 * cause, then a line for each sample row, and the number of rows not shown. A problem without a
 * table is put down to the database as a whole.
 */
#include "cli/Check.h"

QString describe(const Problem& problem)
{
    QString subject = problem.table.isEmpty() ? QStringLiteral("БД") : problem.table;
    if (!problem.column.isEmpty())
        subject += QLatin1Char('.') + problem.column;
    QString text = (problem.stopsRun ? QStringLiteral("ОШИБКА  ") : QStringLiteral("ВНИМАНИЕ  "))
        + subject + QStringLiteral(": ") + problem.what;
    if (problem.rows == 0)
        return text;
    text += QStringLiteral(" — строк: %1").arg(problem.rows);
    // Keys and messages are matched by index. A key starting with # is shown as a row number, any
    // other as a FID.
    for (qsizetype i = 0; i < problem.keys.size(); ++i) {
        const QString& key = problem.keys[i];
        text += QStringLiteral("\n    ")
            + (key.startsWith(u'#') ? QStringLiteral("строка ") + key
                                    : QStringLiteral("FID ") + key)
            + QStringLiteral(": ")
            + transfer::linesOf(problem.messages.value(i)).join(QStringLiteral(" / "));
    }
    // With 10 rows and 3 keys the last line speaks of 7 more.
    if (problem.rows > problem.keys.size())
        text += QStringLiteral("\n    … и ещё %1").arg(problem.rows - problem.keys.size());
    return text;
}
