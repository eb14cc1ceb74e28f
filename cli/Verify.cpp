/*
 * Lays the comparison out as padded text, the heading and the table lines sharing one pattern so
 * that their columns line up.
 */
#include "cli/Verify.h"

QString formatComparison(const std::vector<TableComparison>& tables)
{
    // A negative width in arg pads on the right, a positive one on the left; longer values are not
    // cut and push their line out.
    const QString row = QStringLiteral("%1 %2 %3 %4  %5\n");
    QString text = row.arg(QStringLiteral("Таблица"), -14)
                       .arg(QStringLiteral("Строк было"), 11)
                       .arg(QStringLiteral("Строк стало"), 11)
                       .arg(QStringLiteral("Столбцов"), 8)
                       .arg(QStringLiteral("Расхождения"));
    for (const TableComparison& table : tables) {
        text
            += row.arg(table.table, -14)
                   .arg(table.oldRows, 11)
                   .arg(table.newRows, 11)
                   .arg(table.columnsChecked, 8)
                   .arg(table.differences.isEmpty() ? QStringLiteral("нет")
                                                    : table.differences.join(QStringLiteral(", ")));
    }
    return text;
}
