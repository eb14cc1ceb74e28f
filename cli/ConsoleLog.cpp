#include "cli/ConsoleLog.h"

#include "cli/ProgressBar.h"
#include "log/LocaleTimeFormat.h"

#include <QLocale>
#include <QTime>


#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

ConsoleLog::ConsoleLog(std::FILE* out, const QString& logFile)
    : out_(out)
    , format_(timeFormatFromLocale(QLocale::system()))
{
    if (logFile.isEmpty())
        return;
    file_.setFileName(logFile);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw LogFileError("cannot write the log file " + logFile.toStdString() + ": "
            + file_.errorString().toStdString());
}

QTime ConsoleLog::timeOfDay() const
{
    return QTime::currentTime();
}

void ConsoleLog::AddLog(const QString& text, std::uint8_t level, QTime at)
{
    const QByteArray line = formatLogLine(at, format_, text, level).toUtf8() + '\n';
    if (bar_ != nullptr)
        bar_->erase();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out_);
    if (file_.isOpen()) {
        file_.write(line);
        file_.flush(); // a run that dies still leaves its lines
    }
    if (bar_ != nullptr)
        bar_->draw();
}
