#include "cli/ProgressBar.h"

#include <QStringList>

#include <array>

namespace {

// The headings that open a table's copy, and the words before the table.
struct Heading {
    const char* prefix;
    const char* table; // fixed table, or nullptr when the name follows
};
const std::array<Heading, 3> headings { {
    { "Перенос таблицы пользователей:", "TUSERS" },
    { "Подготовка таблицы ", nullptr },
    { "Перенос таблицы ", nullptr },
} };

// Each copied row writes exactly one of these lines.
const std::array<const char*, 5> rowLinePrefixes { "Перенос записи: ", "Перенос пользователя ",
    "Перенос группы ", "Перенос товара ", "Перенос документа " };

QString duration(std::int64_t seconds)
{
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressBar::ProgressBar(std::FILE* terminal, QHash<QString, std::int64_t> rowsPerTable)
    : terminal_(terminal)
    , rowsPerTable_(std::move(rowsPerTable))
{
    for (const std::int64_t rows : rowsPerTable_)
        totalRows_ += rows;
    sinceStart_.start();
}

void ProgressBar::onLogLine(const QString& text)
{
    for (const char* prefix : rowLinePrefixes) {
        if (text.startsWith(QString::fromUtf8(prefix))) {
            ++doneRows_;
            ++tableDone_;
            return;
        }
    }
    for (const Heading& heading : headings) {
        const QString prefix = QString::fromUtf8(heading.prefix);
        if (!text.startsWith(prefix))
            continue;
        QString table = heading.table != nullptr ? QString::fromLatin1(heading.table)
                                                 : text.mid(prefix.size());
        if (table.endsWith(u':'))
            table.chop(1);
        if (!rowsPerTable_.contains(table))
            return; // a heading of the corrections, not of a copied table
        table_ = table;
        tableDone_ = 0;
        return;
    }
}

QString ProgressBar::text() const
{
    const double seconds = static_cast<double>(sinceStart_.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(doneRows_) / seconds : 0;
    QString line = QStringLiteral("%1  %2/%3 строк  %4 строк/с")
                       .arg(table_)
                       .arg(tableDone_)
                       .arg(rowsPerTable_.value(table_))
                       .arg(qRound64(rate));
    if (rate > 0) {
        const auto left = static_cast<std::int64_t>(
            static_cast<double>(std::max<std::int64_t>(0, totalRows_ - doneRows_)) / rate);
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
