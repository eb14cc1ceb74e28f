// A run that fails anywhere before its commit leaves the new database as it
// was, generators included, writes the failure line and shows the error.

#include "tests/transfer/ExpectedLog.h"
#include "tests/transfer/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace transfertest;

namespace {

const QStringList newTables { "TUSERS", "TUSERSCONFIG", "TUNITS", "TWARRANTY", "TPERSON",
    "TGOODSGROOP", "TGOODS", "TSTORE", "TDOCUMTITLES", "TDOCUMCONTENT", "TPACK", "TPAYMENTS",
    "TCONTRACT" };

// Everything a run may write into the new database, but its generators.
struct NewDatabaseState {
    std::map<QString, std::vector<std::vector<db::Value>>> tables;
    QStringList grantees;
    std::vector<std::vector<db::Value>> parentKey;
};

NewDatabaseState stateOf(const testsupport::TempDatabase& file)
{
    NewDatabaseState state;
    for (const QString& table : newTables)
        state.tables[table] = readRows(file, "SELECT * FROM " + table + " ORDER BY 1, 2").rows;
    state.grantees = ruserGrantees(file);
    state.parentKey = readRows(file,
        "SELECT RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE "
        "FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'")
                          .rows;
    return state;
}

// A second connection to the new database holding something the run needs.
// Were the run to wait for it, the test would hang: the connection lets go
// only after the run.
struct SecondConnection {
    explicit SecondConnection(const testsupport::TempDatabase& file)
        : transaction(
            database, { "read_committed", "rec_version", "nowait" }, db::DefaultAction::Rollback)
        , sql(database, transaction, "sqlSecond")
        , query(database, transaction, "qrySecond")
    {
        connectTo(database, file);
        transaction.StartTransaction();
    }
    db::Database database;
    db::Transaction transaction;
    db::Sql sql;
    db::Query query;
};

using Interference = std::function<std::unique_ptr<SecondConnection>(const TransferSetup&)>;

std::unique_ptr<SecondConnection> insertUncommitted(const TransferSetup& setup)
{
    auto second = std::make_unique<SecondConnection>(setup.newFile);
    second->sql.SQL().Add("INSERT INTO TDOCUMCONTENT (FID) VALUES (2)");
    second->sql.ExecQuery();
    return second;
}

// A statement of another connection that reads through the parent key's
// index keeps it in use: the server refuses to replace the index when the
// run commits.
std::unique_ptr<SecondConnection> readGroupsByParent(const TransferSetup& setup)
{
    auto second = std::make_unique<SecondConnection>(setup.newFile);
    second->query.SQL().Add("SELECT FID FROM TGOODSGROOP WHERE FIDPARENT = 1");
    second->query.Open();
    return second;
}

struct FailureCase {
    const char* name;
    QString oldScript; // run on the old database after the fixtures
    QString newScript; // run on the new database after its schema
    Interference interference;
    LogLine lastStepLine; // the log's line before "Критичечкая ошибка"
    int occurrence; // of that line in the run's log, from 1; 0: the last
    QString messagePart; // the error's message holds it
    bool wholeMessage; // the message is exactly messagePart
};

const QString refusingProcedure = R"(
CREATE EXCEPTION E_SETTING 'setting refused';
SET TERM ^ ;
ALTER PROCEDURE PUSERSCONFIG_EDITCONFIG (
    VIN_USERID  INTEGER,
    VIN_NAME    VARCHAR(40),
    VIN_VALUE   VARCHAR(100))
AS
BEGIN
    IF (VIN_USERID = 2 AND VIN_NAME = 'btnBarCode') THEN
        EXCEPTION E_SETTING;
    UPDATE OR INSERT INTO TUSERSCONFIG (FUSERID, FNAME, FVALUE)
    VALUES (:VIN_USERID, :VIN_NAME, :VIN_VALUE)
    MATCHING (FUSERID, FNAME);
END^
SET TERM ; ^
)";

// A trigger that refuses the updates of one table that meet the condition.
QString refusingUpdate(const QString& table, const QString& condition)
{
    return "CREATE EXCEPTION E_UPDATE 'update refused';\n"
           "SET TERM ^ ;\n"
           "CREATE TRIGGER T_REFUSE FOR "
        + table + " BEFORE UPDATE AS BEGIN IF (" + condition
        + ") THEN EXCEPTION E_UPDATE; END^\n"
          "SET TERM ; ^\n";
}

const FailureCase failureCases[] = {
    { "MissingOldTable", "DROP TABLE TPACK;", {}, {}, { "Подготовка таблицы TPACK", 0 }, 1, "TPACK",
        false},
    { "ColumnTheNewTableLacks", {}, "ALTER TABLE TWARRANTY DROP FTERMS;", {},
        { "Перенос записи: 1", 1 }, 2, "FTERMS", false},
    { "DuplicateKey", {}, "INSERT INTO TSTORE (FID) VALUES (3);", {}, { "Перенос записи: 3", 1 }, 4,
        "PK_TSTORE", false},
    // The server checks a re-created key's rows only when the run commits.
    { "OrphanGroupParent",
        "INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (9, 99, 'Сирота', 0);",
        {}, {}, { "ОК", 1 }, 0, "FK_TGOODSGROOP_1", false},
    { "RefusedLogin", "UPDATE TUSERS SET FLOGIN = 'a b' WHERE FID = 3;", {}, {},
        { "Перенос пользователя a b", 1 }, 1,
        "Логин пользователя \"a b\" не является допустимым идентификатором", true},
    { "SettingsProcedureRaises", {}, refusingProcedure, {},
        { "Установка параметров пользователя", 1 }, 2, "setting refused", false},
    { "GeneratorMissingInTheNewDatabase", {}, "DROP GENERATOR GEN_TPACK_ID;", {},
        { "Установка GEN_TPACK_ID", 1 }, 1, "GEN_TPACK_ID", false},
    { "RefusedGeneratorName", "CREATE SEQUENCE \"GEN_A B\";", {}, {}, { "Установка GEN_A B", 1 }, 1,
        "Имя генератора \"GEN_A B\" не является допустимым идентификатором", true},
    { "LockAtAnInsert", {}, {}, insertUncommitted, { "Перенос записи: 2", 1 }, 5,
        "PK_TDOCUMCONTENT", false},
    { "LockAtTheCommit", {}, {}, readGroupsByParent, { "ОК", 1 }, 0, "lock conflict", false },
    { "ParentKeyMissingInTheNewDatabase", {},
        "ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;", {},
        { "Отключение проверки", 0 }, 1, "FK_TGOODSGROOP_1", false },
    { "GoodRefused", {}, "ALTER TABLE TGOODS ADD CONSTRAINT CHK_GOOD CHECK (FID <> 5);", {},
        { "Перенос товара 5", 1 }, 1, "CHK_GOOD", false },
    { "DocumentRefused", {},
        "ALTER TABLE TDOCUMTITLES ADD CONSTRAINT CHK_DOCUMENT CHECK (FID <> 3);", {},
        { "Перенос документа 3", 1 }, 1, "CHK_DOCUMENT", false },
    // The first of the step's two updates has gone through when the second fails.
    { "GoodsTypeCorrectionRefused", {}, refusingUpdate("TGOODS", "NEW.FTYPE <> OLD.FTYPE"), {},
        { "Установка значения состояния товара...", 1 }, 1, "update refused", false },
    { "SettlementCorrectionRefused", {}, refusingUpdate("TDOCUMTITLES", "NEW.FSETTLEMENT IS NULL"),
        {}, { "Установка значения типов расчета...", 1 }, 1, "update refused", false },
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class RunFailure : public ::testing::TestWithParam<FailureCase> { };

// The expected log: the run's lines up to the failing step's line, then the
// failure line. Generator lines carry the padded name, so they are compared
// less their trailing blanks.
std::vector<LogLine> expectedFailureLog(
    const testsupport::TempDatabase& oldFile, const FailureCase& failure)
{
    std::vector<LogLine> lines = expectedRunLog(oldFile);
    lines.pop_back(); // the success line
    const auto matches = [&failure](const LogLine& line) {
        return line.level == failure.lastStepLine.level
            && (line.text == failure.lastStepLine.text
                || (line.text.startsWith("Установка GEN")
                    && line.text.trimmed() == failure.lastStepLine.text));
    };
    std::size_t end = 0;
    int seen = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (matches(lines[i])) {
            ++seen;
            end = i + 1;
            if (seen == failure.occurrence)
                break;
        }
    }
    EXPECT_TRUE(failure.occurrence == 0 ? seen > 0 : seen == failure.occurrence)
        << "the case's line is not in the run's log";
    lines.resize(end);
    lines.push_back({ "Критичечкая ошибка", 1 });
    return lines;
}

TEST_P(RunFailure, LeavesTheNewDatabaseAsItWas)
{
    const FailureCase& failure = GetParam();
    TransferSetup setup(fixtureOldScript() + "\n" + failure.oldScript,
        fixtureNewScript() + "\n" + failure.newScript);
    const NewDatabaseState before = stateOf(setup.newFile);
    const auto generatorsBefore = generatorValues(setup.newFile);
    std::unique_ptr<SecondConnection> second;
    if (failure.interference)
        second = failure.interference(setup);

    setup.transfer.btnStartClick();
    second.reset();

    const NewDatabaseState after = stateOf(setup.newFile);
    for (const QString& table : newTables)
        EXPECT_EQ(after.tables.at(table), before.tables.at(table)) << table.toStdString();
    EXPECT_EQ(after.grantees, before.grantees);
    EXPECT_EQ(after.parentKey, before.parentKey);
    EXPECT_EQ(generatorValues(setup.newFile), generatorsBefore);
    EXPECT_EQ(setup.log.lines, expectedFailureLog(setup.oldFile, failure));
    ASSERT_EQ(setup.window.boxes.size(), 1u);
    const RecordingWindow::Box& box = setup.window.boxes.front();
    const QString fixedLine = QString("Не удалось записать данные.") + QChar(13);
    ASSERT_TRUE(box.text.startsWith(fixedLine)) << box.text.toStdString();
    const QString message = box.text.mid(fixedLine.size());
    if (failure.wholeMessage)
        EXPECT_EQ(message, failure.messagePart);
    else
        EXPECT_TRUE(message.contains(failure.messagePart)) << message.toStdString();
    EXPECT_EQ(box.caption, "Запись");
    EXPECT_EQ(box.icon, RunWindow::Icon::Error);
    EXPECT_EQ(setup.window.disableCalls, 1);
    EXPECT_FALSE(setup.run.trNewWriting.Active());
    EXPECT_FALSE(setup.run.trOldReading.Active());
}

std::string caseName(const ::testing::TestParamInfo<FailureCase>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(EachKindOfStep, RunFailure, ::testing::ValuesIn(failureCases), caseName);

} // namespace
