/*
 * Holds what the command line shows its user: the options, the help, the version and the parser's
 * error messages in Russian. The list from commandLineOptions is also the source of the help's
 * option table, so the two cannot drift apart. The commands and exit codes in the help are plain
 * text and have to be changed by hand along with the behaviour they describe. installParserTexts
 * has to run before the parser reports an error, or that error comes out in Qt's own wording.
 */
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

// The build gives the project's version; a bare compile of this file (the
// Windows syntax check) does not.
#ifndef TRONEK_VERSION
#define TRONEK_VERSION "?"
#endif

namespace {

// Qt's parser reports its errors through the translation machinery; these
// are all the texts it can give for a command line of ours (no help option
// of Qt's own is added, so none of its help texts is ever shown).
class ParserTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
        int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // A null string tells Qt that this translator has nothing, so texts from other contexts
        // are looked up elsewhere or shown as they are.
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        // The keys have to match Qt's source texts to the letter, full stop included. The %1 stays
        // in the translation because the parser puts the option's name there afterwards.
        static const QHash<QByteArray, QString> texts {
            { "Unknown option '%1'.", QStringLiteral("Неизвестный параметр «%1».") },
            { "Unknown options: %1.", QStringLiteral("Неизвестные параметры: %1.") },
            { "Missing value after '%1'.", QStringLiteral("Нет значения после «%1».") },
            { "Unexpected value after '%1'.", QStringLiteral("Лишнее значение после «%1».") },
        };
        // A text not in the table gives a null string, and the parser's original wording is shown.
        return texts.value(QByteArray(sourceText));
    }
    // QTranslator counts as empty until a translation file is loaded. This one has its texts in
    // the code, so it must say otherwise.
    bool isEmpty() const override { return false; }
};

// The text continues a sentence of helpText and ends with a semicolon and a line break, because
// the rest of that sentence starts on the next line.
QString settingsSource()
{
#ifdef _WIN32
    return QStringLiteral("Host и Path раздела реестра\n"
                          "  HKEY_CURRENT_USER\\Software\\TRONEK\\TRONEKv2\\Connect;\n");
#else
    return QStringLiteral("Host и Path раздела [Connect] файла\n"
                          "  $XDG_CONFIG_HOME/TRONEK/TRONEKv2.conf (по умолчанию в ~/.config);\n");
#endif
}

QString optionLine(const QCommandLineOption& option)
{
    QStringList names;
    // One-letter names get a single dash and longer ones two, so the names h and help become "-h,
    // --help".
    for (const QString& name : option.names())
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        left += QStringLiteral(" <") + option.valueName() + u'>';
    // The left part is padded to 26 characters: "  --old <host:path>" has 19 and gets 7 spaces. A
    // longer one is not cut, it only pushes its description to the right.
    return left.leftJustified(26) + u' ' + option.description() + u'\n';
}

} // namespace

// The text is kept twice: as a standard string for what(), and as a QString for callers that print
// through Qt.
UsageError::UsageError(const QString& text)
    : std::runtime_error(text.toStdString())
    , text_(text)
{
}

void installParserTexts(QCoreApplication& app)
{
    // The application is the translator's parent and deletes it, so nothing here has to keep the
    // pointer.
    QCoreApplication::installTranslator(new ParserTexts(&app));
}

QList<QCommandLineOption> commandLineOptions()
{
    // The third entry of an option names its value and makes the parser demand one; an option
    // without it is a mere switch. The fourth is the default, so user reads as SYSDBA when it is
    // not given. A new option added here appears in the help by itself.
    return {
        { QStringLiteral("old"), QStringLiteral("текущая БД (2.0.6): host:path или host/port:path"),
            QStringLiteral("host:path") },
        { QStringLiteral("new"), QStringLiteral("новая БД (2.0.7): host:path или host/port:path"),
            QStringLiteral("host:path") },
        { QStringLiteral("user"), QStringLiteral("пользователь сервера (по умолчанию SYSDBA)"),
            QStringLiteral("имя"), QStringLiteral("SYSDBA") },
        { QStringLiteral("log"), QStringLiteral("только для run: лог ещё и в этот файл"),
            QStringLiteral("файл") },
        { QStringLiteral("verbose"),
            QStringLiteral("только для run: строки лога по записям и на терминале") },
        { QStringLiteral("json"),
            QStringLiteral("итог документом JSON в стандартный вывод, без лога") },
        { { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("эта справка") },
        { { QStringLiteral("v"), QStringLiteral("version") }, QStringLiteral("версия программы") },
    };
}

QString helpText()
{
    // Built from the same list the parser is given, in the same order.
    QString options;
    for (const QCommandLineOption& option : commandLineOptions())
        options += optionLine(option);
    return QStringLiteral(
               "Использование: tronek-transfer <команда> [параметры]\n"
               "Перенос данных 2.0.6 → 2.0.7 без окна мастера.\n"
               "\n"
               "Команды:\n"
               "  check    найти всё, что остановит перенос; ничего не записывает\n"
               "  run      перенос в одной транзакции новой БД; лог в стандартный вывод\n"
               "           (на терминале — строка хода работы и лог без строк по записям)\n"
               "  verify   после переноса сравнить таблицы текущей и новой БД\n"
               "\n"
               "Параметры:\n")
        + options
        + QStringLiteral("\n"
                         "Без --old или --new БД берутся из настроек мастера (они только\n"
                         "  читаются, отсутствующие не создаются): ")
        + settingsSource()
        + QStringLiteral(
            "  текущая БД — Path, новая — TRONEK_DB_2.0.7.FDB в папке Path.\n"
            "\n"
            "Пароль: из переменной окружения ISC_PASSWORD, иначе спрашивается на\n"
            "  терминале без эха. В командной строке пароль не принимается.\n"
            "\n"
            "Коды завершения:\n"
            "  0  check: ничто не остановит перенос; run: перенос зафиксирован;\n"
            "     verify: всё совпадает\n"
            "  1  check нашёл ошибки; run не удался и откачен; verify нашёл\n"
            "     расхождения; не удалось подключиться к БД\n"
            "  2  ошибка в командной строке; нет настроек подключения или пароля\n"
            "  3  run или check прерван сигналом (SIGINT, SIGTERM); run откачен\n"
            "  4  файл лога (--log) не удалось открыть: перенос не начат; или записать\n"
            "     до конца: перенос зафиксирован, полный лог — в стандартном выводе\n"
            "  5  соединение с текущей или новой БД потеряно во время работы (какой —\n"
            "     сказано в сообщении); run откачен сервером\n"
            "  6  (Windows) не найдена клиентская библиотека Firebird (gds32.dll,\n"
            "     fbclient.dll): ни рядом с программой, ни в установке Firebird, ни в путях\n"
            "     поиска; что и где искали — в стандартном потоке ошибок\n");
}

QString helpHint()
{
    return QStringLiteral("Справка: tronek-transfer --help");
}

QString programVersion()
{
    // The macro has to expand to a quoted string, since QStringLiteral takes only a literal; the
    // build must define it with its quotes.
    return QStringLiteral(TRONEK_VERSION);
}

QString versionText()
{
    return QStringLiteral("tronek-transfer ") + programVersion();
}
