// A whole run over the fixture shop: every old row arrives in the new
// database with the values the transfer prescribes, and the log says so.

#include "tests/transfer/FixtureRun.h"
#include "tests/support/TransferHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace transfertest;

namespace {

// Each test starts from a complete transfer, run by the fixture's constructor through
// btnStartClick, and only inspects what it left behind. Rows of both databases are read in FID
// order, so the same index means the same record on both sides. Generic tables must match as they
// are, while users, groups, goods and documents are checked against rules restated here as small
// functions and tables. The last tests check the generators and the server's own counters of reads
// and inserts.
const QStringList genericTables { "TUNITS", "TWARRANTY", "TPERSON", "TSTORE", "TDOCUMCONTENT",
    "TPACK", "TPAYMENTS", "TCONTRACT" };

// Setting names by position in each flag text; FMAINBAR's position 18 has
// none.
const QStringList mainBarSettings { "btnJournal", "btnSale", "btnReturn", "btnSupply",
    "btnReValuation", "btnWriteOff", "btnPack", "btnGoods", "btnUnits", "btnWarranty",
    "btnSuppliers", "btnBuyers", "btnMyOrg", "btnPriceLabel", "btnPriceList", "btnStoreAmount",
    "btnReportSale", "", "btnVisualSet", "btnBarCode" };
// Index 0 belongs to the first character of FCHILDBAR; characters after the tenth have no name and
// give no setting.
const QStringList childBarSettings { "btnMenu", "btnNewGroup", "btnEditGroup", "btnDelGroup",
    "btnNewItem", "btnCopyItem", "btnEditItem", "btnDelItem", "btnCopyText", "btnFindItem" };
const QStringList otherSetSettings { "chkGiveNonCash", "chkPayNoncash", "chkViewPurch",
    "chkViewOtherUser" };

using Settings = std::map<std::pair<int, QString>, QString>;

// The user, group and goods steps turn a NULL text into an empty one, so the old value goes
// through here before it is compared.
QString textOrEmpty(const db::Value& value)
{
    return value.isNull() ? QString() : value.text();
}

db::Value integerOrZero(const db::Value& value)
{
    return value.isNull() ? db::Value(0) : value;
}

// Derives the settings from the old rows, independently of the transfer's code. Character i of a
// flag text belongs to name i, and the shorter of the two lists ends the loop: an FMAINBAR of "10"
// gives btnJournal "1", btnSale "0" and nothing more.
Settings expectedSettings(const Rows& oldUsers)
{
    Settings settings;
    for (std::size_t row = 0; row < oldUsers.size(); ++row) {
        const int id = oldUsers.at(row, "FID").integer();
        const auto addFlags = [&](const QString& column, const QStringList& names) {
            const QString flags = textOrEmpty(oldUsers.at(row, column));
            for (int i = 0; i < names.size() && i < flags.size(); ++i) {
                // The empty name only holds its place at index 17. Without it btnVisualSet would
                // take the character before its own.
                if (!names[i].isEmpty())
                    settings[{ id, names[i] }] = flags.mid(i, 1);
            }
        };
        addFlags("FMAINBAR", mainBarSettings);
        addFlags("FCHILDBAR", childBarSettings);
        addFlags("FOTHERSET", otherSetSettings);
        // Unlike a flag, the discount gives a setting for each user, even when it is NULL.
        settings[{ id, "edDiscount" }] = textOrEmpty(oldUsers.at(row, "FDISCOUNT"));
    }
    return settings;
}

// Reads NULL and empty values alike as empty, just as expectedSettings does with the old texts, so
// the two maps can be compared directly.
Settings storedSettings(const testsupport::TempDatabase& file)
{
    Settings settings;
    for (const auto& row : readRows(file, "SELECT FUSERID, FNAME, FVALUE FROM TUSERSCONFIG").rows)
        settings[{ row.at(0).integer(), row.at(1).text() }] = textOrEmpty(row.at(2));
    return settings;
}

// GoogleTest builds a new fixture object for each test, so each has databases and a run of its own
// and no test depends on another's order.
class WholeRun : public ::testing::Test {
protected:
    // The third argument fixes the day the transfer takes as today. The document states depend on
    // it, so with the real clock the expected values could change over time.
    WholeRun()
        : setup(fixtureOldScript(), fixtureNewScript(), [] { return today; })
    {
        // A new generator that does not start at 0 ends above the old value.
        setup.newFile.runScript("SET GENERATOR GENXDOC TO 10;");
        // This must stand between the SET GENERATOR and the run: earlier it would miss the 10,
        // later it would already include the advance.
        newGeneratorsBefore = generatorValues(setup.newFile);
        setup.transfer.btnStartClick();
    }

    // Being static, it can be used by the lambda in the constructor without a capture.
    static inline const QDate today { 2024, 3, 15 };
    TransferSetup setup;
    std::map<QString, std::int64_t> newGeneratorsBefore;
};

TEST_F(WholeRun, EndsCommittedWithButtonsDisabledAndNoMessage)
{
    EXPECT_EQ(setup.window.disableCalls, 1);
    EXPECT_TRUE(setup.window.boxes.empty());
    // Neither transaction may be left open, while both connections stay up; the statistics test
    // starts new transactions on them.
    EXPECT_FALSE(setup.run.trNewWriting.Active());
    EXPECT_FALSE(setup.run.trOldReading.Active());
    EXPECT_TRUE(setup.run.dbOld.Connected());
    EXPECT_TRUE(setup.run.dbNew.Connected());
}

TEST_F(WholeRun, LogHoldsEveryStepsLinesInOrder)
{
    EXPECT_EQ(setup.log.lines, fixtureRunLog());
}

TEST_F(WholeRun, GenericTablesArriveColumnByColumn)
{
    for (const QString& table : genericTables) {
        SCOPED_TRACE(table.toStdString());
        const Rows oldRows = readRows(setup.oldFile, "SELECT * FROM " + table + " ORDER BY FID");
        // Naming the old table's columns gives both results the same column order and leaves out
        // columns only the new table has. A column missing from the new table makes the query
        // fail.
        const Rows newRows = readRows(setup.newFile,
            "SELECT " + oldRows.columns.join(", ") + " FROM " + table + " ORDER BY FID");
        // Two empty results would be equal and prove nothing, so the fixture must have rows in
        // each of these tables.
        ASSERT_FALSE(oldRows.rows.empty());
        EXPECT_EQ(newRows.rows, oldRows.rows);
    }
    // A column only the new table has takes its default.
    const Rows reserved
        = readRows(setup.newFile, "SELECT COUNT(*) FROM TSTORE WHERE FRESERVED = 0");
    // The count is compared as a 64-bit value, hence the explicit type.
    EXPECT_EQ(reserved.rows.at(0).at(0), db::Value(std::int64_t { 3 }));
}

TEST_F(WholeRun, UsersArriveWithTheirSettingsAndRole)
{
    const Rows oldUsers = readRows(setup.oldFile, "SELECT * FROM TUSERS ORDER BY FID");
    const Rows newUsers = readRows(setup.newFile, "SELECT * FROM TUSERS ORDER BY FID");
    // The loop uses one index for both results, so a differing row count has to end the test here.
    ASSERT_EQ(newUsers.size(), oldUsers.size());
    QStringList logins;
    for (std::size_t row = 0; row < oldUsers.size(); ++row) {
        EXPECT_EQ(newUsers.at(row, "FID"), oldUsers.at(row, "FID"));
        EXPECT_EQ(newUsers.at(row, "FTYPE"), integerOrZero(oldUsers.at(row, "FTYPE")));
        // A NULL in one of these columns is expected as an empty text, not as NULL.
        for (const char* column : { "FLOGIN", "FNAME", "FLASTNAME", "FPATRONIMIC" })
            EXPECT_EQ(newUsers.at(row, column), text(textOrEmpty(oldUsers.at(row, column))))
                << column;
        EXPECT_EQ(newUsers.at(row, "FACTIVE"), integer(1)); // not written: its default
        // The role is expected under the upper-case login, whatever case TUSERS has.
        logins << oldUsers.at(row, "FLOGIN").text().toUpper();
    }
    // The logins were collected in FID order, but the lists are compared element by element, so
    // they are sorted first.
    logins.sort();
    EXPECT_EQ(ruserGrantees(setup.newFile), logins);

    const Settings stored = storedSettings(setup.newFile);
    EXPECT_EQ(stored, expectedSettings(oldUsers));
    // kassir1 and kassir2 differ only at the position that is not carried over.
    for (const auto& [key, value] : stored) {
        // Users 2 and 3 are that pair. If user 3 lacks a setting that user 2 has, at() throws and
        // the test fails.
        if (key.first == 2) {
            EXPECT_EQ(stored.at({ 3, key.second }), value) << key.second.toStdString();
        }
    }
}

TEST_F(WholeRun, GroupsTakeTheirTypeAsState)
{
    const Rows oldGroups = readRows(setup.oldFile, "SELECT * FROM TGOODSGROOP ORDER BY FID");
    const Rows newGroups = readRows(setup.newFile, "SELECT * FROM TGOODSGROOP ORDER BY FID");
    ASSERT_EQ(newGroups.size(), oldGroups.size());
    for (std::size_t row = 0; row < oldGroups.size(); ++row) {
        EXPECT_EQ(newGroups.at(row, "FID"), oldGroups.at(row, "FID"));
        // The parent is compared as it is, so a NULL parent must stay NULL, whereas a NULL group
        // name becomes an empty text.
        EXPECT_EQ(newGroups.at(row, "FIDPARENT"), oldGroups.at(row, "FIDPARENT"));
        EXPECT_EQ(
            newGroups.at(row, "FGROUPNAME"), text(textOrEmpty(oldGroups.at(row, "FGROUPNAME"))));
        EXPECT_EQ(newGroups.at(row, "FSTATE"), oldGroups.at(row, "FTYPE"));
    }
    // Asks the server's catalogue whether the constraint exists, exactly once, after the run.
    const Rows key = readRows(setup.newFile,
        "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
        "WHERE RDB$CONSTRAINT_NAME = 'FK_TGOODSGROOP_1'");
    EXPECT_EQ(key.rows.at(0).at(0), db::Value(std::int64_t { 1 }));
}

// Up to 7, the new type is half the old one rounded down, and an odd old type sets the state to 1
// while an even one leaves it NULL: 5 gives type 2 with state 1, 4 gives type 2 with NULL. Types 8
// and 9 both give 4 without a state, and NULL stays NULL in both columns.
TEST_F(WholeRun, GoodsTypeSplitsIntoTypeAndState)
{
    // By FID: the old type (0..9, NULL), the new type and state it splits into.
    const struct {
        db::Value type;
        db::Value state;
    } expected[] = {
        { integer(0), {} },         // 0
        { integer(0), integer(1) }, // 1
        { integer(1), {} },         // 2
        { integer(1), integer(1) }, // 3
        { integer(2), {} },         // 4
        { integer(2), integer(1) }, // 5
        { integer(3), {} },         // 6
        { integer(3), integer(1) }, // 7
        { integer(4), {} },         // 8
        { integer(4), {} },         // 9: odd, but above 7
        { {}, {} },                 // NULL
    };
    const Rows oldGoods = readRows(setup.oldFile, "SELECT * FROM TGOODS ORDER BY FID");
    const Rows newGoods = readRows(setup.newFile, "SELECT * FROM TGOODS ORDER BY FID");
    // Expectations are matched by position, so the fixture must hold exactly these eleven goods in
    // this FID order; a new one needs an entry here.
    ASSERT_EQ(oldGoods.size(), std::size(expected));
    ASSERT_EQ(newGoods.size(), oldGoods.size());
    for (std::size_t row = 0; row < oldGoods.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(newGoods.at(row, "FTYPE"), expected[row].type);
        EXPECT_EQ(newGoods.at(row, "FSTATE"), expected[row].state);
        // These columns are carried over unchanged, NULL included; the text columns below turn
        // NULL into an empty text.
        for (const char* column :
            { "FID", "FIDPARENT", "FUNIT", "FWARRANTY", "FAMOUNT", "FPRICE", "FPRINT", "FPACKID" })
            EXPECT_EQ(newGoods.at(row, column), oldGoods.at(row, column)) << column;
        for (const char* column : { "FGOODSNAME", "FBARCODE", "FCOMMENT" })
            EXPECT_EQ(newGoods.at(row, column), text(textOrEmpty(oldGoods.at(row, column))))
                << column;
    }
}

// In these rows a state of 0 or NULL becomes 1 unless the date lies after today: 0 in 2009 gives
// 1, but 0 in 2099 stays 0 and NULL in 2095 stays NULL. A missing date counts as past, and states
// 1 and 2 are kept. For the settlement code, 0 stays 0, 1 and 2 both give 2, and NULL stays NULL,
// except that type 3 gives NULL whatever the flag.
TEST_F(WholeRun, DocumentsFollowTheStateRuleAndSettlementCodes)
{
    // By FID, against today = 15 March 2024: the old type, state, date and
    // non-cash flag, and the state and settlement code they give.
    const struct {
        db::Value state;
        db::Value settlement;
    } expected[] = {
        { integer(1), integer(0) }, // 1, 0, 2009, 0
        { integer(1), integer(2) }, // 1, 1, 2010, 1
        { integer(1), integer(2) }, // 1, NULL, 2011, 2
        { integer(1), integer(0) }, // 2, 0, 2009, 0
        { integer(2), integer(2) }, // 2, 2, 2012, 1
        { integer(1), {} },         // 2, 0, NULL, NULL
        { integer(1), {} },         // 3, 0, 2008, 1
        { integer(1), {} },         // 3, NULL, 2008, 0
        { integer(1), integer(2) }, // NULL, 1, 2010, 1
        { integer(0), integer(2) }, // NULL, 0, 2099, 2
        { {}, {} },                 // 1, NULL, 2095, NULL
        { integer(1), {} },         // 3, NULL, NULL, 2
    };
    const Rows oldDocs = readRows(setup.oldFile, "SELECT * FROM TDOCUMTITLES ORDER BY FID");
    const Rows newDocs = readRows(setup.newFile, "SELECT * FROM TDOCUMTITLES ORDER BY FID");
    ASSERT_EQ(oldDocs.size(), std::size(expected));
    ASSERT_EQ(newDocs.size(), oldDocs.size());
    for (std::size_t row = 0; row < oldDocs.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(newDocs.at(row, "FSTATE"), expected[row].state);
        EXPECT_EQ(newDocs.at(row, "FSETTLEMENT"), expected[row].settlement);

        // Here a NULL comment must stay NULL, unlike the comment of a goods row.
        for (const char* column : { "FID", "FTYPE", "FDATE", "FTIME", "FPERSON", "FUSER", "FSUMM",
                 "FRECEIVED", "FCOMMENT" })
            EXPECT_EQ(newDocs.at(row, column), oldDocs.at(row, column)) << column;
    }
}

TEST_F(WholeRun, GeneratorsAdvanceByTheOldValues)
{
    // Makes sure the generator really stood at 10 before the run; from 0, adding the old value and
    // overwriting with it would look the same.
    ASSERT_EQ(newGeneratorsBefore.at("GENXDOC"), 10);
    std::map<QString, std::int64_t> expected = generatorsAfterFixtureRun();
    // 42 is the old value, so the generator must end at 52, not at 42.
    expected["GENXDOC"] = 10 + 42; // it stood at 10 before the run
    EXPECT_EQ(generatorValues(setup.newFile), expected);
}

// Counts of the server for the run's own attachments: each old table is
// read once, row by row (a table with blobs once more before, for its
// blobs' lengths), and each old row becomes exactly one insert.
std::map<QString, std::vector<std::int64_t>> tableStatistics(
    db::Transaction& transaction, db::Query& query)
{
    // Firebird fixes the contents of the monitoring tables at their first use in a transaction, so
    // a new one is needed to see the finished run's counts.
    transaction.StartTransaction();
    query.SQL().Clear();
    // The counters belong to an attachment, and CURRENT_CONNECTION picks the one this query runs
    // on. The caller must therefore pass a query on the run's own connection.
    query.SQL().Add("SELECT TRIM(t.MON$TABLE_NAME), r.MON$RECORD_SEQ_READS, r.MON$RECORD_IDX_READS,"
                    " r.MON$RECORD_INSERTS FROM MON$TABLE_STATS t"
                    " JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID"
                    " JOIN MON$ATTACHMENTS a ON a.MON$STAT_ID = t.MON$STAT_ID"
                    " WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    query.Open();
    // All rows are fetched before RecordCount bounds the loop, and First goes back to the start
    // for reading them.
    query.FetchAll();
    query.First();
    std::map<QString, std::vector<std::int64_t>> statistics;
    for (int row = 0; row < query.RecordCount(); ++row) {
        // Each list holds sequential reads, indexed reads and inserts, in this order; the caller
        // relies on the positions.
        auto& counts = statistics[query.Fields(0).AsString()];
        for (int column = 1; column <= 3; ++column)
            counts.push_back(query.Fields(column).AsVariant().bigInt());
        query.Next();
    }
    query.Close();
    transaction.Commit();
    return statistics;
}

TEST_F(WholeRun, DoesNoWorkPerRowBeyondOneReadAndOneInsert)
{
    db::Query newQuery(setup.run.dbNew, setup.run.trNewWriting, "qryNewCheck");
    // Both sets of counts are copied before the test's further queries, so those cannot add to
    // them.
    const auto oldSide = tableStatistics(setup.run.trOldReading, setup.run.qryOldReading);
    const auto newSide = tableStatistics(setup.run.trNewWriting, newQuery);

    const QStringList tables
        = QStringList { "TUSERS", "TGOODSGROOP", "TGOODS", "TDOCUMTITLES" } + genericTables;
    // Type 261 is a blob. DISTINCT keeps a table with several blob columns from being listed more
    // than once.
    const auto withBlobs = readRows(setup.oldFile,
        "SELECT DISTINCT TRIM(rf.RDB$RELATION_NAME) AS T FROM RDB$RELATION_FIELDS rf"
        " JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE f.RDB$FIELD_TYPE = 261");
    QStringList blobTables;
    for (std::size_t row = 0; row < withBlobs.size(); ++row)
        blobTables << withBlobs.at(row, "T").text();
    // Makes sure at least one copied table takes the two-read path.
    ASSERT_TRUE(blobTables.contains("TPERSON"));
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const auto rows
            = static_cast<std::int64_t>(readRows(setup.oldFile, "SELECT * FROM " + table).size());
        // Three rows give 3 sequential reads, or 6 in a table with blobs. The two zeros expected
        // below mean no indexed read and no insert on the old side.
        const std::int64_t reads = blobTables.contains(table) ? 2 * rows : rows;
        EXPECT_EQ(oldSide.at(table), (std::vector<std::int64_t> { reads, 0, 0 }));
        // Checked first so that a table without any counters fails under its own name instead of
        // throwing in at().
        ASSERT_TRUE(newSide.count(table));
        EXPECT_EQ(newSide.at(table).at(2), rows);
    }
    const auto settings
        = static_cast<std::int64_t>(readRows(setup.newFile, "SELECT * FROM TUSERSCONFIG").size());
    // As many inserts as stored settings means that none was inserted and then deleted again.
    EXPECT_EQ(newSide.at("TUSERSCONFIG").at(2), settings);
}

} // namespace
