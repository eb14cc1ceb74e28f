#include "transfer/Transfer.h"

#include "transfer/CopyDescription.h"
#include "transfer/RowHelpers.h"

#include <stdexcept>

// A global temporary table takes rows and loses them: at the commit, or
// when the connection ends.
void Transfer::noteTemporaryTables()
{
    temporaryTables_ = transfer::firstColumnOf(objects_.dbNew, objects_.trNewWriting,
        QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                       "WHERE RDB$RELATION_TYPE IN (4, 5)"));
}

// Before the step writes anything: rows that would be gone after the
// commit are refused, though the server would take them.
void Transfer::refuseVanishingRows(const transfer::CopyStep& step) const
{
    for (const QString& table : transfer::tablesWrittenBy(step)) {
        if (temporaryTables_.contains(table))
            throw std::runtime_error(
                QStringLiteral("Таблица %1 в новой БД временная (GLOBAL TEMPORARY): "
                               "перенесённые в неё строки не сохранятся")
                    .arg(table)
                    .toStdString());
    }
}

// A trigger on the commit runs only at a commit, which the rehearsal never
// reaches: each active one is named, unanswered.
void Transfer::noteCommitTriggers()
{
    const QStringList triggers = transfer::firstColumnOf(objects_.dbNew, objects_.trNewWriting,
        QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS "
                       "WHERE RDB$TRIGGER_TYPE = 8195 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 "
                       "ORDER BY 1"));
    for (const QString& trigger : triggers)
        steps_.notRehearsed(
            QStringLiteral("триггер %1 (ON TRANSACTION COMMIT) выполняется только при "
                           "подтверждении переноса: проверка не знает, пропустит ли он его")
                .arg(trigger));
}
