// A run that fails anywhere before its commit leaves the new database as it
// was, generators included, writes the failure line and shows the error.

#include "tests/support/NewDatabaseState.h"
#include "tests/support/Server.h"
#include "tests/transfer/FixtureRun.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace transfertest;

namespace {

using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;

// A second connection to the new database holding something the run needs.
// Were the run to wait for it, the test would hang: the connection lets go
// only after the run.
struct SecondConnection {
    explicit SecondConnection(const testsupport::TempDatabase& file)
        : transaction(database, trNewWritingParams, db::DefaultAction::Rollback)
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

// Where a case ends: the fixture run's log up to a line, and what the
// error's message holds.
struct FailureEnd {
    LogLine lastFixtureLine;
    int occurrence;
    QString messagePart;
};

struct FailureCase {
    const char* name;
    QString oldScript = {}; // run on the old database after the fixtures
    QString newScript = {}; // run on the new database after its schema
    Interference interference = {};
    // The run's log is the fixture run's up to this line (trailing blanks
    // aside), then ownLine if any, then "Критичечкая ошибка".
    LogLine lastFixtureLine;
    int occurrence = 1; // of lastFixtureLine in the fixture run's log, from 1; 0: the last
    std::optional<LogLine> ownLine = {}; // a line of the case's own old data
    QString messagePart;                 // the error's message holds it
    bool wholeMessage = false;           // the message is exactly messagePart
    // Where the server keeps a dropped key in force until the commit, a case
    // that ends otherwise there.
    std::optional<FailureEnd> whereDroppedKeysHold = {};
};

// The case as it ends on the server of the tests.
FailureCase onTestServer(FailureCase failure)
{
    if (failure.whereDroppedKeysHold && testsupport::serverKeepsDroppedKeys()) {
        failure.lastFixtureLine = failure.whereDroppedKeysHold->lastFixtureLine;
        failure.occurrence = failure.whereDroppedKeysHold->occurrence;
        failure.messagePart = failure.whereDroppedKeysHold->messagePart;
    }
    return failure;
}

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
    { .name = "MissingOldTable",
        .oldScript = "DROP TABLE TPACK;",
        .lastFixtureLine = { "Подготовка таблицы TPACK", 0 },
        .messagePart = "TPACK" },
    { .name = "ColumnTheNewTableLacks",
        .newScript = "ALTER TABLE TWARRANTY DROP FTERMS;",
        .lastFixtureLine = { "Перенос записи: 1", 1 },
        .occurrence = 2,
        .messagePart = "FTERMS" },
    { .name = "DuplicateKey",
        .newScript = "INSERT INTO TSTORE (FID) VALUES (3);",
        .lastFixtureLine = { "Перенос записи: 3", 1 },
        .occurrence = 4,
        .messagePart = "PK_TSTORE" },
    // The server checks a re-created key's rows only when the run commits;
    // a server that keeps the dropped key refuses the group's parent once
    // the groups are in.
    { .name = "OrphanGroupParent",
        .oldScript = "UPDATE TGOODSGROOP SET FIDPARENT = 99 WHERE FID = 6;",
        .lastFixtureLine = { "ОК", 1 },
        .occurrence = 0,
        .messagePart = "FK_TGOODSGROOP_1",
        .whereDroppedKeysHold = FailureEnd { { "Перенос группы 6", 1 }, 1,
            "Problematic key value is (\"FIDPARENT\" = 99)" } },
    { .name = "RefusedLogin",
        .oldScript = "UPDATE TUSERS SET FLOGIN = 'a b' WHERE FID = 3;",
        .lastFixtureLine = { "Установка параметров пользователя", 1 },
        .occurrence = 2,
        .ownLine = LogLine { "Перенос пользователя a b", 1 },
        .messagePart = "Логин пользователя \"a b\" не является допустимым идентификатором",
        .wholeMessage = true },
    { .name = "SettingsProcedureRaises",
        .newScript = refusingProcedure,
        .lastFixtureLine = { "Установка параметров пользователя", 1 },
        .occurrence = 2,
        .messagePart = "setting refused" },
    { .name = "GeneratorMissingInTheNewDatabase",
        .newScript = "DROP GENERATOR GEN_TPACK_ID;",
        .lastFixtureLine = { "Установка GEN_TPACK_ID", 1 },
        .messagePart = "GEN_TPACK_ID" },
    // Created last, the sequence comes after the fixture's generators; its
    // name is padded as theirs.
    { .name = "RefusedGeneratorName",
        .oldScript = "CREATE SEQUENCE \"GEN_A B\";",
        .lastFixtureLine = { "Установка GENXDOC", 1 },
        .ownLine = LogLine { "Установка " + testsupport::paddedGeneratorName("GEN_A B"), 1 },
        .messagePart = "Имя генератора \"GEN_A B\" не является допустимым идентификатором",
        .wholeMessage = true },
    { .name = "LockAtAnInsert",
        .interference = insertUncommitted,
        .lastFixtureLine = { "Перенос записи: 2", 1 },
        .occurrence = 5,
        .messagePart = "PK_TDOCUMCONTENT" },
    { .name = "LockAtTheCommit",
        .interference = readGroupsByParent,
        .lastFixtureLine = { "ОК", 1 },
        .occurrence = 0,
        .messagePart = "lock conflict" },
    { .name = "ParentKeyMissingInTheNewDatabase",
        .newScript = "ALTER TABLE TGOODSGROOP DROP CONSTRAINT FK_TGOODSGROOP_1;",
        .lastFixtureLine = { "Отключение проверки", 0 },
        .messagePart = "FK_TGOODSGROOP_1" },
    // The server would take the rows and drop them at the commit: the step
    // is refused before it writes any.
    { .name = "TemporaryTableInTheNewDatabase",
        .newScript
        = "DROP TABLE TPACK; COMMIT; CREATE GLOBAL TEMPORARY TABLE TPACK (FID INTEGER "
          "NOT NULL PRIMARY KEY, FPACKNAME VARCHAR(50), FGOODSID INTEGER, FBARCODE "
          "VARCHAR(20), FQUANTITY NUMERIC(15,3), FVOLUME DOUBLE PRECISION, FWEIGHT FLOAT) "
          "ON COMMIT PRESERVE ROWS;",
        .lastFixtureLine = { "ОК", 1 },
        .occurrence = 9,
        .messagePart = "Таблица TPACK в новой БД временная (GLOBAL TEMPORARY): перенесённые в неё "
                       "строки не сохранятся",
        .wholeMessage = true },
    { .name = "GoodRefused",
        .newScript = "ALTER TABLE TGOODS ADD CONSTRAINT CHK_GOOD CHECK (FID <> 5);",
        .lastFixtureLine = { "Перенос товара 5", 1 },
        .messagePart = "CHK_GOOD" },
    { .name = "DocumentRefused",
        .newScript = "ALTER TABLE TDOCUMTITLES ADD CONSTRAINT CHK_DOCUMENT CHECK (FID <> 3);",
        .lastFixtureLine = { "Перенос документа 3", 1 },
        .messagePart = "CHK_DOCUMENT" },
    // The first of the step's two updates has gone through when the second fails.
    { .name = "GoodsTypeCorrectionRefused",
        .newScript = refusingUpdate("TGOODS", "NEW.FTYPE <> OLD.FTYPE"),
        .lastFixtureLine = { "Установка значения состояния товара...", 1 },
        .messagePart = "update refused" },
    { .name = "SettlementCorrectionRefused",
        .newScript = refusingUpdate("TDOCUMTITLES", "NEW.FSETTLEMENT IS NULL"),
        .lastFixtureLine = { "Установка значения типов расчета...", 1 },
        .messagePart = "update refused" },
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class RunFailure : public ::testing::TestWithParam<FailureCase> { };

std::vector<LogLine> expectedFailureLog(const FailureCase& failure)
{
    const std::vector<LogLine>& run = fixtureRunLog();
    const auto matches = [&failure](const LogLine& line) {
        return line.level == failure.lastFixtureLine.level
            && line.text.trimmed() == failure.lastFixtureLine.text;
    };
    std::size_t end = 0;
    int seen = 0;
    for (std::size_t i = 0;
         i < run.size() && (failure.occurrence == 0 || seen < failure.occurrence); ++i) {
        if (matches(run[i])) {
            ++seen;
            end = i + 1;
        }
    }
    EXPECT_TRUE(failure.occurrence == 0 ? seen > 0 : seen == failure.occurrence)
        << "the case's line is not in the fixture run's log";
    std::vector<LogLine> lines(run.begin(), run.begin() + static_cast<long>(end));
    if (failure.ownLine)
        lines.push_back(*failure.ownLine);
    lines.push_back({ "Критичечкая ошибка", 1 });
    return lines;
}

TEST_P(RunFailure, LeavesTheNewDatabaseAsItWas)
{
    const FailureCase failure = onTestServer(GetParam());
    TransferSetup setup(fixtureOldScript() + "\n" + failure.oldScript,
        fixtureNewScript() + "\n" + failure.newScript);
    const NewDatabaseState before = newDatabaseState(setup.newFile);
    const testsupport::ParentKeyGuard guardBefore
        = testsupport::parentKeyGuard(setup.newFile.connectionName());
    const auto generatorsBefore = generatorValues(setup.newFile);
    std::unique_ptr<SecondConnection> second;
    if (failure.interference)
        second = failure.interference(setup);

    setup.transfer.btnStartClick();
    second.reset();

    const NewDatabaseState after = newDatabaseState(setup.newFile);
    for (const QString& table : testsupport::filledTables)
        EXPECT_EQ(after.tables.at(table), before.tables.at(table)) << table.toStdString();
    EXPECT_EQ(after.ruserGrantees, before.ruserGrantees);
    EXPECT_EQ(after.parentKey, before.parentKey);
    EXPECT_EQ(generatorValues(setup.newFile), generatorsBefore);
    EXPECT_EQ(setup.log.lines, expectedFailureLog(failure));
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
    setup.run.dbNew.Close();
    EXPECT_EQ(testsupport::parentKeyGuard(setup.newFile.connectionName()), guardBefore);
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfStep, RunFailure, ::testing::ValuesIn(failureCases), testsupport::NameField());

} // namespace
