/*
 * Matches a step named by a run event to its entry in the step description and answers from that
 * entry. stepTitle and writesRowLines both go through describedStep, and both accept its nullptr.
 */
#include "cli/StepNames.h"

const transfer::CopyStep* describedStep(const transfer::StepName& step)
{
    using transfer::StepKind;
    for (const transfer::CopyStep& described : transfer::copySteps()) {
        // The names RunEvents gives: an action's, or MoveTable with the
        // table, or SetGenerators.
        const bool named = described.action != nullptr
            ? step.name == QLatin1String(described.action)
            : described.kind == StepKind::Generic
                ? step.name == QLatin1String("MoveTable")
                    && step.table == QLatin1String(described.table)
                : step.name == QLatin1String("SetGenerators");
        // The pointer leads into what copySteps() returned, so that list has to outlive the use of
        // the result.
        if (named)
            return &described;
    }
    return nullptr;
}

QString stepTitle(const transfer::StepName& step)
{
    const transfer::CopyStep* described = describedStep(step);
    if (described == nullptr)
        return step.name;
    QString title = QString::fromUtf8(described->heading);
    if (described->kind == transfer::StepKind::Generic)
        title += step.table;
    // Strips the whole tail of colons and blanks: a heading that ends in ": " loses both
    // characters.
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
