#include "cli/StepNames.h"

const transfer::CopyStep* describedStep(const transfer::StepName& step)
{
    return step.described;
}

QString stepTitle(const transfer::StepName& step)
{
    const transfer::CopyStep* described = describedStep(step);
    if (described == nullptr)
        return step.name;
    QString title = QString::fromUtf8(described->heading);
    if (described->kind == transfer::StepKind::Generic)
        title += step.table;
    while (title.endsWith(u':') || title.endsWith(u' '))
        title.chop(1);
    return title;
}

bool writesRowLines(const transfer::StepName& step)
{
    const transfer::CopyStep* described = describedStep(step);
    return described != nullptr
        && (described->rowLinePrefix != nullptr
            || described->kind == transfer::StepKind::Generators);
}
