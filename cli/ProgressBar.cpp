/*
 * Draws a run's progress as one terminal line and keeps other output from mixing with it. Events
 * update the counters and mark the line dirty, and drawIfDueLocked redraws it if enough time has
 * passed; ProgressTicker makes the same attempt from its own thread, so a change that came too
 * early is still shown. The bar's mutex guards its state and its writes. Methods ending in Locked
 * expect it to be held already, and since it is not recursive they must not call the public ones.
 */
#include "cli/ProgressBar.h"

#include "cli/StepNames.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

int terminalColumns(std::FILE* stream)
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // The window's edges are both inclusive, hence the 1: Left 0 and Right 119 make 120 columns.
    if (GetConsoleScreenBufferInfo(handle, &info) != 0)
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return 80;
}

namespace {

QString duration(std::int64_t seconds)
{
    // Minutes are not folded into hours: 125 seconds give "2:05", 3700 give "61:40".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ProgressBar::ProgressBar(std::FILE* terminal, Columns columns, Clock clock)
    : terminal_(terminal)
    , columns_(
          columns ? std::move(columns) : Columns([terminal] { return terminalColumns(terminal); }))
    , clock_(clock ? std::move(clock) : Clock(steadyMilliseconds))
{
}

void ProgressBar::stepBegun(const transfer::StepName& step)
{
    const std::lock_guard lock(mutex_);
    title_ = stepTitle(step);
    // With no row count the line is the title alone, until stepRowsCounted brings one.
    stepRows_ = 0;
    stepDone_ = 0;
    rowsCountedAt_ = clock_();
    changed();
}

void ProgressBar::stepRowsCounted(const transfer::StepName&, std::int64_t oldRows)
{
    const std::lock_guard lock(mutex_);
    stepRows_ = oldRows;
    stepDone_ = 0;
    // The rate is measured from here, so time spent before the count was known does not lower it.
    rowsCountedAt_ = clock_();
    changed();
}

void ProgressBar::rowDone()
{
    const std::lock_guard lock(mutex_);
    ++stepDone_;
    changed();
}

void ProgressBar::changed()
{
    dirty_ = true;
    drawIfDueLocked();
}

void ProgressBar::redrawIfDue()
{
    const std::lock_guard lock(mutex_);
    drawIfDueLocked();
}

void ProgressBar::drawIfDueLocked()
{
    if (!dirty_)
        return;
    const std::int64_t now = clock_();
    // A negative drawnAt_ means nothing was drawn yet, so the first draw is immediate. After a
    // draw at 1000 ms, a change at 1040 only stays dirty and is drawn by the first attempt from
    // 1100 on.
    if (drawnAt_ >= 0 && now - drawnAt_ < redrawInterval)
        return;
    const QString line = textLocked(columns_());
    eraseLocked();
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), terminal_);
    std::fflush(terminal_);
    shownWidth_ = line.size();
    drawnAt_ = now;
    dirty_ = false;
    ++draws_;
}

void ProgressBar::writeAbove(std::FILE* stream, const QByteArray& bytes)
{
    const std::lock_guard lock(mutex_);
    eraseLocked();
    // The streams have separate buffers, so the wipe must reach the terminal before the text does.
    std::fflush(terminal_);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
    // Before the first step there is no title and nothing to put back. Otherwise the line returns
    // now or, if the last draw is too recent, at a later attempt.
    dirty_ = !title_.isEmpty();
    drawIfDueLocked();
}

void ProgressBar::erase()
{
    const std::lock_guard lock(mutex_);
    // dirty_ is left as it was, so a change still waiting can bring the line back.
    eraseLocked();
    std::fflush(terminal_);
}

void ProgressBar::eraseLocked()
{
    if (shownWidth_ == 0)
        return;
    // Blanks only up to the width now: the window may have become narrower.
    const qsizetype width = std::min<qsizetype>(shownWidth_, std::max(1, columns_() - 1));
    const QByteArray blank = '\r' + QByteArray(width, ' ') + '\r';
    std::fwrite(blank.constData(), 1, static_cast<std::size_t>(blank.size()), terminal_);
    shownWidth_ = 0;
}

QString ProgressBar::text(int columns) const
{
    const std::lock_guard lock(mutex_);
    return textLocked(columns);
}

int ProgressBar::draws() const
{
    const std::lock_guard lock(mutex_);
    return draws_;
}

// What does not fit goes from the end (time left, then the rate); the title
// is shortened last, so the counts stay in sight on a narrow terminal.
QString ProgressBar::textLocked(int columns) const
{
    // The last column is left free: a character there wraps some terminals.
    const qsizetype room = std::max(1, columns - 1);
    QStringList parts;
    if (stepRows_ > 0) {
        parts << QStringLiteral("  %1/%2 строк").arg(stepDone_).arg(stepRows_);
        const double seconds = static_cast<double>(clock_() - rowsCountedAt_) / 1000.0;
        // Both must be above zero, as each is a divisor for the rate or the time left. With 500 of
        // 2000 rows after 10 seconds the rate is 50, and the remaining 1500 rows give "0:30".
        if (stepDone_ > 0 && seconds > 0) {
            const double rate = static_cast<double>(stepDone_) / seconds;
            parts << QStringLiteral("  %1 строк/с").arg(qRound64(rate));
            // More rows done than were counted gives zero time left, not a negative one.
            const auto left = static_cast<std::int64_t>(
                static_cast<double>(std::max<std::int64_t>(0, stepRows_ - stepDone_)) / rate);
            parts << QStringLiteral("  осталось ") + duration(left);
        }
    }
    const auto length = [&] {
        qsizetype total = title_.size();
        for (const QString& part : parts)
            total += part.size();
        return total;
    };
    // Stops at one part, so the counts are never dropped here.
    while (parts.size() > 1 && length() > room)
        parts.removeLast();
    QString title = title_;
    // The title gets what the parts leave: with room 39 and 20 characters of counts it has 19, so
    // a longer title becomes 18 characters and the ellipsis.
    const qsizetype titleRoom = room - (length() - title_.size());
    if (title.size() > titleRoom)
        title = titleRoom > 1 ? title.left(titleRoom - 1) + u'…' : QString();
    // The final cut matters when the counts alone are wider than the room.
    return (title + parts.join(QString())).left(room);
}

// thread_ is declared last in the class, so the mutex, condition and flag exist before the thread
// uses them. The bar is held by reference and must outlive the ticker.
ProgressTicker::ProgressTicker(ProgressBar& bar)
    : bar_(bar)
    , thread_([this] {
        std::unique_lock lock(mutex_);
        // wait_for returns the predicate's value: false after a timeout, which leads to a redraw,
        // and true once stopping, which ends the loop without waiting out the interval.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(ProgressBar::redrawInterval),
            [this] { return stopping_; }))
            bar_.redrawIfDue();
    })
{
}

ProgressTicker::~ProgressTicker()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its sleep. The lock is released before join, because the thread needs it to
        // leave its wait.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}
