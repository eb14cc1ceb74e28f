/*
 * Derives a step's title, and whether it logs by row, from its copy description, with a fallback
 * for steps that have none.
 */
#include "cli/StepNames.h"

QString stepTitle(const transfer::StepName& step)
{
    const transfer::CopyStep* described = step.described;
    if (described == nullptr)
        return step.name;
    QString title = QString::fromUtf8(described->heading);
    if (described->kind == transfer::StepKind::Generic)
        title += step.table;
    // Both characters go in whatever order they trail: "Copy: " becomes "Copy".
    while (title.endsWith(u':') || title.endsWith(u' '))
        title.chop(1);
    return title;
}

bool writesRowLines(const transfer::StepName& step)
{
    const transfer::CopyStep* described = step.described;
    return described != nullptr
        && (described->rowLinePrefix != nullptr
            || described->kind == transfer::StepKind::Generators);
}
