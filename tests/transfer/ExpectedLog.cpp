/*
 * Works out, from the old database's content, the log that a successful run must produce.
 * expectedRunLog goes through the tables in a fixed order, and LogBuilder collects each line with
 * its level: 0 for headings, 1 for the steps below them. Record lines come from querying the
 * tables at the time of the call, so the old database must hold the same rows then as during the
 * run.
 */
#include "tests/transfer/ExpectedLog.h"

#include "db/Error.h"

namespace transfertest {
namespace {

    // Generator names come from a CHAR(31) system column.
    constexpr int generatorNameWidth = 31;

    // The query has no ORDER BY, so the lines follow the order in which the server returns the
    // rows. If the table cannot be read, the list is empty.
    QStringList idTexts(const testsupport::TempDatabase& file, const QString& table)
    {
        QStringList ids;
        try {
            const Rows rows = readRows(file, "SELECT FID FROM " + table);
            for (const auto& row : rows.rows)
                ids << QString::number(row.at(0).integer());
        } catch (const db::Error&) {
            // a missing table: the run fails at it
        }
        return ids;
    }

    class LogBuilder {
    public:
        explicit LogBuilder(const testsupport::TempDatabase& file)
            : file_(file)
        {
        }

        void add(const QString& text, int level) { lines.push_back({ text, level }); }

        // A table with FIDs 1 and 2 gives four lines: the heading, one for each record, and the
        // closing ОК. An empty table gives just the heading and the ОК.
        void moveTable(const QString& table)
        {
            add("Подготовка таблицы " + table, 0);
            for (const QString& id : idTexts(file_, table))
                add("Перенос записи: " + id, 1);
            add("ОК", 1);
        }

        // Adds record lines only; callers write the heading and the ОК themselves because those
        // tables word them differently.
        void rowLines(const QString& table, const QString& prefix)
        {
            for (const QString& id : idTexts(file_, table))
                add(prefix + id, 1);
        }

        std::vector<LogLine> lines;

    private:
        // Held by reference, so the database object must outlive the builder.
        const testsupport::TempDatabase& file_;
    };

} // namespace

// Trimmed names are padded back to the column's width, so the expected lines end in blanks: a name
// of 5 characters gets 26. In LIKE the underscore stands for one character of any kind.
QStringList oldGeneratorNames(const testsupport::TempDatabase& oldFile)
{
    const Rows rows = readRows(oldFile,
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
        "WHERE RDB$GENERATOR_NAME LIKE 'GEN_%'");
    QStringList names;
    for (const auto& row : rows.rows)
        names << row.at(0).text().leftJustified(generatorNameWidth);
    return names;
}

std::vector<LogLine> expectedRunLog(const testsupport::TempDatabase& oldFile)
{
    LogBuilder log(oldFile);
    log.add("Перенос таблицы пользователей:", 0);
    // Users are read directly, not through idTexts, so a missing TUSERS throws here. Each user
    // gives three lines. The temporary result stays alive for the whole loop because the range is
    // bound to its member.
    for (const auto& row : readRows(oldFile, "SELECT FLOGIN FROM TUSERS").rows) {
        log.add("Перенос пользователя " + row.at(0).text(), 1);
        log.add("Привязка пользователя к роли", 1);
        log.add("Установка параметров пользователя", 1);
    }
    log.add("ОК", 1);
    log.moveTable("TUNITS");
    log.moveTable("TWARRANTY");
    log.moveTable("TPERSON");
    log.add("Перенос таблицы TGOODSGROOP:", 0);
    // The two check lines enclose the group records and are at level 0 although they stand inside
    // a section.
    log.add("Отключение проверки", 0);
    log.rowLines("TGOODSGROOP", "Перенос группы ");
    log.add("Включение проверки", 0);
    log.add("ОК", 1);
    log.add("Перенос таблицы TGOODS:", 0);
    log.rowLines("TGOODS", "Перенос товара ");
    log.add("ОК", 1);
    log.moveTable("TSTORE");
    log.add("Перенос таблицы TDOCUMTITLES:", 0);
    log.rowLines("TDOCUMTITLES", "Перенос документа ");
    log.add("ОК", 1);
    log.moveTable("TDOCUMCONTENT");
    log.moveTable("TPACK");
    log.moveTable("TPAYMENTS");
    log.moveTable("TCONTRACT");
    // This section and the next have a fixed number of lines, whatever the tables hold.
    log.add("Подкотовка таблицы товаров:", 0);
    log.add("Установка значения состояния товара...", 1);
    log.add("ОК", 1);
    log.add("Подготовка таблицы документов:", 0);
    log.add("Установка значения типов расчета...", 1);
    log.add("ОК", 1);
    log.add("Установка значений генераторов ", 0);
    for (const QString& name : oldGeneratorNames(oldFile))
        log.add("Установка " + name, 1);
    log.add("ОК", 1);
    log.add("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!", 0);
    return log.lines;
}

} // namespace transfertest
