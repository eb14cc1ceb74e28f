#include "cli/ConsoleLog.h"

#include "cli/ProgressBar.h"
#include "cli/StepNames.h"
#include "logformat/LocalClock.h"
#include "logformat/LocaleTimeFormat.h"
#include "transfer/RowHelpers.h"

#include <QLocale>
#include <QTime>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    // _isatty holds for any character device, the NUL device too: a
    // console is a character device whose console mode can be read.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR
        && GetConsoleMode(handle, &mode) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

namespace {

// Why the file failed, to be followed by the message's own period: the
// texts of Windows (Qt's errorString() there) end with one already.
QString reasonOf(const QFile& file)
{
    QString reason = file.errorString().trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

} // namespace

ConsoleLog::ConsoleLog(std::FILE* out, const QString& logFile, std::FILE* errors)
    : out_(out)
    , errors_(errors)
    , format_(timeFormatFromLocale(QLocale::system()))
{
    if (logFile.isEmpty())
        return;
    file_.setFileName(logFile);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw LogFileError(
            QStringLiteral("Не удалось открыть файл лога «%1»: %2. Перенос не начат.")
                .arg(logFile, reasonOf(file_)));
}

QString consoleLines(QString text)
{
    // The pair goes first; otherwise CR LF would end as two breaks. "a\r\nb\rc" becomes three
    // lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar(13), QChar(10));
    return text;
}

void RowLines::stepBegun(const transfer::StepName& step)
{
    inRowStep_ = writesRowLines(step);
}

void RowLines::stepEnded(const transfer::StepName&)
{
    inRowStep_ = false;
}

// Cleared here as well, so that lines logged after a broken-off step are not hidden as row lines.
void RowLines::stepAborted(const transfer::StepName&)
{
    inRowStep_ = false;
}

bool RowLines::isRowLine(const QString& text, std::uint8_t level) const
{
    return inRowStep_ && level == 1 && text != transfer::ok;
}

// A line shows its time to the second.
QTime ConsoleLog::timeOfDay() const
{
    return currentTimeOfDay();
}

void ConsoleLog::AddLog(const QString& text, std::uint8_t level, QTime at)
{
    const QByteArray line = formatLogLine(at, format_, text, level).toUtf8() + '\n';
    // Hiding applies to the stream only; the file below still gets the line.
    if (out_ != nullptr && !(hideRowLines_ && rowLines_.isRowLine(text, level))) {
        if (bar_ != nullptr)
            bar_->writeAbove(out_, line);
        else
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
    }
    if (file_.isOpen())
        writeToFile(line);
}

// The file is a copy of what standard output carries, so the run goes on
// without it; the operator learns at once, and the exit code says so.
void ConsoleLog::writeToFile(const QByteArray& line)
{
    // Flushed per line: a run that dies still leaves its lines.
    if (file_.write(line) == line.size() && file_.flush())
        return;
    const QString reason = reasonOf(file_);
    file_.close();
    fileFailed_ = true;
    printError(
        QStringLiteral("Не удалось записать файл лога «%1»: %2. ").arg(file_.fileName(), reason)
        + failureNote_);
}

void ConsoleLog::printError(const QString& text)
{
    const QByteArray bytes = (consoleLines(text) + u'\n').toUtf8();
    if (bar_ != nullptr) {
        bar_->writeAbove(errors_, bytes);
        return;
    }
    // Log lines still in the buffer would otherwise appear after a message that was written later.
    if (out_ != nullptr)
        std::fflush(out_);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), errors_);
    std::fflush(errors_);
}
