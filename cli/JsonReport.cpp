/*
 * Turns the results of the commands into JSON values and prints the finished document on standard
 * output. The free functions convert data that is already complete, whereas StepRecord gathers its
 * own from the run's events and is read afterwards through steps() and rows(). Its events act on
 * the last record in steps_, so stepBegun has to come before the others of a step; without a
 * record they are ignored.
 */
#include "cli/JsonReport.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleLog.h"
#include "cli/StepNames.h"

#include <QJsonDocument>

#include <cstdio>

QJsonObject reportHead(const QString& command, int exitCode)
{
    // QJsonObject keeps its keys sorted, so the printed order is alphabetical and not the order
    // written here.
    return { { QStringLiteral("format"), jsonFormat }, { QStringLiteral("command"), command },
        { QStringLiteral("version"), programVersion() }, { QStringLiteral("exitCode"), exitCode } };
}

QJsonObject errorReport(const QString& command, int exitCode, const QString& message)
{
    QJsonObject report = reportHead(command, exitCode);
    report.insert(QStringLiteral("error"), consoleLines(message));
    return report;
}

QJsonArray problemsJson(const std::vector<Problem>& problems)
{
    QJsonArray list;
    for (const Problem& problem : problems) {
        QJsonArray examples;
        // The keys decide how many examples there are. value(i) gives an empty string past the
        // end, so with three keys and two messages the third example has an empty message.
        for (qsizetype i = 0; i < problem.keys.size(); ++i) {
            examples.append(QJsonObject { { QStringLiteral("key"), problem.keys[i] },
                { QStringLiteral("message"), consoleLines(problem.messages.value(i)) } });
        }
        list.append(QJsonObject {
            { QStringLiteral("severity"),
                problem.stopsRun ? QStringLiteral("error") : QStringLiteral("warning") },
            { QStringLiteral("table"), problem.table },
            { QStringLiteral("column"), problem.column },
            { QStringLiteral("cause"), problem.what },
            { QStringLiteral("rows"), problem.rows },
            { QStringLiteral("examples"), examples },
        });
    }
    return list;
}

QJsonArray comparisonJson(const std::vector<transfer::TableComparison>& tables)
{
    QJsonArray list;
    for (const transfer::TableComparison& table : tables) {
        QJsonArray values;
        for (const transfer::ValueDifference& value : table.values) {
            // The value sent to the new database is reported as expected, the one read back from
            // it as found.
            values.append(QJsonObject { { QStringLiteral("key"), value.key },
                { QStringLiteral("column"), value.column },
                { QStringLiteral("expected"), value.sent },
                { QStringLiteral("found"), value.stored } });
        }
        list.append(QJsonObject {
            { QStringLiteral("table"), table.table },
            { QStringLiteral("oldRows"), table.oldRows },
            { QStringLiteral("newRows"), table.newRows },
            { QStringLiteral("columnsChecked"), table.columnsChecked },
            { QStringLiteral("differences"), QJsonArray::fromStringList(table.differences) },
            { QStringLiteral("values"), values },
        });
    }
    return list;
}

StepRecord::StepRecord()
{
    // One timer runs for the record's whole life, and steps are measured as differences on it. A
    // step begun at 1200 ms and closed at 3700 ms gets 2500 ms, reported as 2.5 seconds.
    timer_.start();
}

void StepRecord::stepBegun(const transfer::StepName& step)
{
    stepBegunAt_ = timer_.elapsed();
    // Begins as not completed with zero time, and stays so in the report if neither stepEnded nor
    // stepAborted follows.
    steps_.push_back({ step, 0, 0, 0, false });
}

void StepRecord::stepRowsCounted(const transfer::StepName&, std::int64_t oldRows)
{
    if (!steps_.empty())
        steps_.back().oldRows = oldRows;
}

void StepRecord::rowDone()
{
    // Rows carry no step name, so they count for the step begun last.
    if (!steps_.empty())
        ++steps_.back().rows;
}

void StepRecord::stepEnded(const transfer::StepName&)
{
    close(true);
}

void StepRecord::stepAborted(const transfer::StepName&)
{
    close(false);
}

// Shared end of a step: an aborted one keeps its time and the rows counted so far, and differs
// only in the completed flag.
void StepRecord::close(bool completed)
{
    if (steps_.empty())
        return;
    steps_.back().milliseconds = timer_.elapsed() - stepBegunAt_;
    steps_.back().completed = completed;
}

QJsonArray StepRecord::steps() const
{
    QJsonArray list;
    for (const Step& step : steps_) {
        // The casts to qint64 pick one QJsonValue constructor; std::int64_t may be a different
        // type of the same size, which would make the call ambiguous.
        list.append(QJsonObject {
            { QStringLiteral("step"), step.name.name },
            { QStringLiteral("table"), step.name.table },
            { QStringLiteral("title"), stepTitle(step.name) },
            { QStringLiteral("oldRows"), static_cast<qint64>(step.oldRows) },
            { QStringLiteral("rows"), static_cast<qint64>(step.rows) },
            { QStringLiteral("seconds"), static_cast<double>(step.milliseconds) / 1000.0 },
            { QStringLiteral("completed"), step.completed },
        });
    }
    return list;
}

QJsonObject StepRecord::rows() const
{
    QJsonObject tables;
    for (const Step& step : steps_) {
        // Only steps with a description and a row line prefix count as table copies here; the
        // others appear in steps() alone. The completed flag is not looked at, so an aborted copy
        // is listed with the rows it reached. Should a table occur twice, insert keeps the later
        // count.
        const transfer::CopyStep* described = step.name.described;
        if (described != nullptr && described->rowLinePrefix != nullptr)
            tables.insert(step.name.table, static_cast<qint64>(step.rows));
    }
    return tables;
}

void printJson(const QJsonObject& report)
{
    const QByteArray bytes = QJsonDocument(report).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    // Flushed at once, so the document does not wait in the buffer behind whatever is written
    // next.
    std::fflush(stdout);
}
