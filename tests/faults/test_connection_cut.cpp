// A connection lost at any point of a run, the new database's or the old
// one's: the run ends through its failure path or the general error
// handler, at once, and the new database keeps nothing of it.

#include "tests/support/LoopbackProxy.h"
#include "tests/support/NewDatabaseState.h"
#include "tests/support/TransferHarness.h"

#include "db/Error.h"
#include "transfer/RunContext.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>

using namespace faulttest;
using testsupport::NewDatabaseState;
using testsupport::newDatabaseState;
using testsupport::rowCount;
using transfertest::RecordingWindow;

namespace {

// A log line and how many bytes each client had sent when it was written,
// counted from the start of the run.
struct MarkedLine {
    QString text;
    qint64 oldBytes;
    qint64 newBytes;
};

class MarkingLog : public LogSink {
public:
    MarkingLog(const LoopbackProxy& oldProxy, const LoopbackProxy& newProxy)
        : oldProxy_(oldProxy)
        , newProxy_(newProxy)
    {
    }
    void startCounting()
    {
        oldStart_ = oldProxy_.bytesFromClients();
        newStart_ = newProxy_.bytesFromClients();
    }
    QTime timeOfDay() const override { return {}; }
    void AddLog(const QString& text, std::uint8_t, QTime) override
    {
        lines.push_back({ text, oldProxy_.bytesFromClients() - oldStart_,
            newProxy_.bytesFromClients() - newStart_ });
    }
    qint64 oldStart() const { return oldStart_; }
    qint64 newStart() const { return newStart_; }
    std::vector<MarkedLine> lines;

private:
    const LoopbackProxy& oldProxy_;
    const LoopbackProxy& newProxy_;
    qint64 oldStart_ = 0;
    qint64 newStart_ = 0;
};

// A lost connection can fail the failure path's own ending of a
// transaction: the run then shows its failure first and hands that error on
// to the general error handler.
enum class Ending { Succeeded, FailurePath, GeneralErrorHandler, FailurePathThenHandler, Other };

const char* nameOf(Ending ending)
{
    switch (ending) {
    case Ending::Succeeded:
        return "succeeded";
    case Ending::FailurePath:
        return "failure path";
    case Ending::GeneralErrorHandler:
        return "general error handler";
    case Ending::FailurePathThenHandler:
        return "failure path, then the general error handler";
    case Ending::Other:
        break;
    }
    return "neither";
}

// Where a cut falls, counted in bytes from the start of the run; the old
// client's or the new one's.
struct CutPoint {
    bool onNewConnection;
    qint64 offset;
};

// A window's database objects with both connections through relays of
// their own.
class ProxiedRun {
public:
    ProxiedRun(const testsupport::TempDatabase& oldFile, const testsupport::TempDatabase& newFile)
        : log(oldProxy, newProxy)
        , transfer(run.objects(), log, window)
    {
        testsupport::connectTo(run.dbOld, oldProxy.connectionName(oldFile.path()));
        testsupport::connectTo(run.dbNew, newProxy.connectionName(newFile.path()));
        log.startCounting();
    }

    void cutAt(const CutPoint& point)
    {
        if (point.onNewConnection)
            newProxy.cutAt(log.newStart() + point.offset);
        else
            oldProxy.cutAt(log.oldStart() + point.offset);
    }

    // The start button's click as the window's general error handler runs it.
    Ending click()
    {
        try {
            transfer.btnStartClick();
        } catch (const std::exception& error) {
            unhandledMessage = db::messageOf(error);
            if (window.boxes.empty())
                return Ending::GeneralErrorHandler;
            return failureShown() ? Ending::FailurePathThenHandler : Ending::Other;
        }
        if (window.boxes.empty() && !log.lines.empty()
            && log.lines.back().text == "ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!")
            return Ending::Succeeded;
        return failureShown() ? Ending::FailurePath : Ending::Other;
    }

    bool failureShown() const
    {
        const bool failureLine
            = !log.lines.empty() && log.lines.back().text == "Критичечкая ошибка";
        const bool failureBox = window.boxes.size() == 1
            && window.boxes.front().text.startsWith(
                QString("Не удалось записать данные.") + QChar(13));
        return failureLine && failureBox;
    }

    LoopbackProxy oldProxy { testsupport::testServerPort() };
    LoopbackProxy newProxy { testsupport::testServerPort() };
    RunContext run;
    MarkingLog log;
    RecordingWindow window;
    Transfer transfer;
    QString unhandledMessage;
};

// The step an uncut run was in when the client had sent that many bytes.
QString lineAt(const std::vector<MarkedLine>& lines, const CutPoint& point)
{
    QString text;
    for (const MarkedLine& line : lines) {
        if ((point.onNewConnection ? line.newBytes : line.oldBytes) > point.offset)
            break;
        text = line.text;
    }
    return text.trimmed();
}

// Offsets spread evenly over [1, end - 1], both ends included.
std::vector<qint64> spread(qint64 end, int count)
{
    std::vector<qint64> offsets;
    for (int i = 0; i < count; ++i)
        offsets.push_back(1 + (end - 2) * i / (count - 1));
    return offsets;
}

class ConnectionCut : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        oldFile = new testsupport::TempDatabase(testsupport::fixtureOldScript());
    }
    static void TearDownTestSuite()
    {
        delete oldFile;
        oldFile = nullptr;
    }

    // A whole run through the relays, uncut: where its steps fall in the
    // two clients' traffic.
    std::vector<MarkedLine> measureRun()
    {
        testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
        std::vector<MarkedLine> lines;
        {
            ProxiedRun run(*oldFile, newFile);
            EXPECT_EQ(run.click(), Ending::Succeeded);
            lines = run.log.lines;
        }
        EXPECT_GT(rowCount(newDatabaseState(newFile)), 0u) << "the uncut run copied nothing";
        return lines;
    }

    // Runs on a fresh new database, cut at the point: the run must end
    // through its failure path or the general error handler, and the new
    // database must be as it was.
    void expectCutLeavesNothing(const CutPoint& point, const std::vector<MarkedLine>& uncut)
    {
        testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
        const NewDatabaseState before = newDatabaseState(newFile);
        Ending ending = Ending::Other;
        const QString step = lineAt(uncut, point);
        QString message;
        bool cut = false;
        {
            ProxiedRun run(*oldFile, newFile);
            run.cutAt(point);
            ending = run.click();
            cut = (point.onNewConnection ? run.newProxy : run.oldProxy).hasCut();
            message = run.unhandledMessage.isEmpty() && !run.window.boxes.empty()
                ? run.window.boxes.front().text.section(QChar(13), 1)
                : run.unhandledMessage;
        }
        const NewDatabaseState after = newDatabaseState(newFile);
        std::cout << (point.onNewConnection ? "new" : "old") << " +" << point.offset << " during \""
                  << step.toStdString() << "\": " << nameOf(ending) << ", "
                  << message.simplified().left(60).toStdString() << '\n';
        SCOPED_TRACE(testing::Message()
            << (point.onNewConnection ? "new" : "old") << " connection cut at byte " << point.offset
            << " of the run, during \"" << step.toStdString() << "\"");
        EXPECT_TRUE(cut);
        EXPECT_TRUE(ending == Ending::FailurePath || ending == Ending::GeneralErrorHandler
            || ending == Ending::FailurePathThenHandler)
            << nameOf(ending);
        EXPECT_TRUE(after == before)
            << rowCount(after) << " rows now, " << rowCount(before) << " before; grantees "
            << after.ruserGrantees.join(',').toStdString();
    }

    static inline testsupport::TempDatabase* oldFile = nullptr;
};

// The new client's bytes up to the end of its commit; a cut one byte
// earlier still leaves the commit unread by the server.
TEST_F(ConnectionCut, NewDatabaseLostAnywhereKeepsNothing)
{
    const std::vector<MarkedLine> lines = measureRun();
    ASSERT_FALSE(lines.empty());
    const qint64 end = lines.back().newBytes;
    std::cout << "new client: " << end << " bytes from the start of the run to its commit\n";
    for (const qint64 offset : spread(end, 24))
        expectCutLeavesNothing({ true, offset }, lines);
}

// The old client's bytes up to the end of the generator step: beyond it
// only the old commit follows, after the new database has committed.
TEST_F(ConnectionCut, OldDatabaseLostMidRunKeepsNothing)
{
    const std::vector<MarkedLine> lines = measureRun();
    ASSERT_GE(lines.size(), 2u);
    const qint64 end = lines[lines.size() - 2].oldBytes;
    std::cout << "old client: " << end << " bytes from the start of the run to its last read\n";
    for (const qint64 offset : spread(end, 5))
        expectCutLeavesNothing({ false, offset }, lines);
}

// The fixture shop with 400 more document lines: blocks of 128 of them,
// each executing while the next is laid out, unless the run is told not to.
const QString moreDocuments
    = "SET TERM ^;\n"
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
      "  WHILE (I <= 140) DO BEGIN\n"
      "    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FSUMM)\n"
      "      VALUES (1000 + :I, 2, 0, TIMESTAMP '2021-06-01 12:00:00' + :I, :I);\n"
      "    I = I + 1;\n"
      "  END\n"
      "  I = 1;\n"
      "  WHILE (I <= 400) DO BEGIN\n"
      "    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FAMOUNT, FPRICE, FBARCODE)\n"
      "      VALUES (1000 + :I, 1001 + MOD(:I, 140), :I / 8.0, 99.99, '46' || :I);\n"
      "    I = I + 1;\n"
      "  END\n"
      "END^\n"
      "SET TERM ;^\n";

struct CutRun {
    Ending ending = Ending::Other;
    QStringList log;
    QString message;
    bool cut = false;
};

CutRun runCut(const testsupport::TempDatabase& oldFile, qint64 offset, bool overlapped)
{
    testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
    const NewDatabaseState before = newDatabaseState(newFile);
    CutRun out;
    {
        ProxiedRun run(oldFile, newFile);
        run.transfer.setOverlappedBlocks(overlapped);
        if (offset > 0)
            run.cutAt({ true, offset });
        out.ending = run.click();
        out.cut = run.newProxy.hasCut();
        for (const MarkedLine& line : run.log.lines)
            out.log << line.text;
        out.message
            = run.window.boxes.empty() ? run.unhandledMessage : run.window.boxes.front().text;
    }
    EXPECT_TRUE(newDatabaseState(newFile) == before);
    return out;
}

// The new connection lost while the document lines go in, at points spread
// over their blocks: the run with its blocks overlapped ends as the one
// with its blocks one after the other, through its failure path, with the
// same log and message, and keeps nothing.
TEST(ConnectionCutInBlocks, EndsAsWithTheBlocksOneAfterTheOther)
{
    const testsupport::TempDatabase oldFile(testsupport::fixtureOldScript() + moreDocuments);
    qint64 first = 0;
    qint64 last = 0;
    {
        testsupport::TempDatabase newFile(testsupport::fixtureNewScript());
        ProxiedRun run(oldFile, newFile);
        ASSERT_EQ(run.click(), Ending::Succeeded);
        for (const MarkedLine& line : run.log.lines) {
            if (line.text == "Перенос записи: 1001")
                first = line.newBytes;
            if (line.text == "Перенос записи: 1400")
                last = line.newBytes;
        }
    }
    ASSERT_GT(last, first);
    for (int i = 0; i < 6; ++i) {
        const qint64 offset = first + (last - first) * i / 5;
        SCOPED_TRACE(testing::Message() << "new connection cut at byte " << offset);
        const CutRun plain = runCut(oldFile, offset, false);
        const CutRun overlapped = runCut(oldFile, offset, true);
        EXPECT_TRUE(plain.cut);
        EXPECT_TRUE(overlapped.cut);
        EXPECT_EQ(plain.ending, Ending::FailurePath) << nameOf(plain.ending);
        EXPECT_TRUE(plain.message.contains("Потеряно соединение с новой БД."))
            << plain.message.toStdString();
        EXPECT_EQ(overlapped.ending, plain.ending) << nameOf(overlapped.ending);
        EXPECT_EQ(overlapped.log, plain.log);
        EXPECT_EQ(overlapped.message, plain.message);
    }
}

} // namespace
