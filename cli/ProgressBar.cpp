#include "cli/ProgressBar.h"

#include <algorithm>

namespace {

QString duration(std::int64_t seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressBar::ProgressBar(std::FILE* terminal)
    : terminal_(terminal)
{
    sinceStart_.start();
}

void ProgressBar::stepStarted(const transfer::StepName& step, std::int64_t oldRows)
{
    table_ = step.table.isEmpty() ? step.name : step.table;
    tableDone_ = 0;
    tableRows_ = oldRows;
    drawNowAndThen();
}

void ProgressBar::rowDone()
{
    ++doneRows_;
    ++tableDone_;
    drawNowAndThen();
}

void ProgressBar::stepEnded(const transfer::StepName&)
{
    drawNowAndThen();
}

void ProgressBar::drawNowAndThen()
{
    const qint64 now = sinceStart_.elapsed();
    if (drawnAt_ >= 0 && now - drawnAt_ < 200)
        return;
    drawnAt_ = now;
    erase();
    draw();
}

QString ProgressBar::text() const
{
    const double seconds = static_cast<double>(sinceStart_.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(doneRows_) / seconds : 0;
    QString line = QStringLiteral("%1  %2/%3 строк  %4 строк/с")
                       .arg(table_)
                       .arg(tableDone_)
                       .arg(tableRows_)
                       .arg(qRound64(rate));
    if (rate > 0 && tableRows_ > 0) {
        const auto left = static_cast<std::int64_t>(
            static_cast<double>(std::max<std::int64_t>(0, tableRows_ - tableDone_)) / rate);
        line += QStringLiteral("  осталось ") + duration(left);
    }
    return line;
}

void ProgressBar::erase()
{
    if (shownWidth_ == 0)
        return;
    const QByteArray blank = '\r' + QByteArray(shownWidth_, ' ') + '\r';
    std::fwrite(blank.constData(), 1, static_cast<std::size_t>(blank.size()), terminal_);
    shownWidth_ = 0;
}

void ProgressBar::draw()
{
    const QString line = text();
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), terminal_);
    std::fflush(terminal_);
    shownWidth_ = line.size();
}
