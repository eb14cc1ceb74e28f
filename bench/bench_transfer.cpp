// Times a whole transfer run over a generated shop: goods, document headers
// and document contents in the tens of thousands. Prints rows and seconds.
//
//   bench_transfer [goods [documents [contents]]]

#include "db/Database.h"
#include "log/LogSink.h"
#include "tests/support/TempDatabase.h"
#include "transfer/RunContext.h"
#include "transfer/RunWindow.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

class CountingLog : public LogSink {
public:
    void AddLog(const QString& text, std::uint8_t) override
    {
        ++lines;
        last = text;
    }
    long lines = 0;
    QString last;
};

class NullWindow : public RunWindow {
public:
    bool oldMarked() const override { return true; }
    bool newMarked() const override { return true; }
    void disableButtons() override { }
    void messageBox(const QString& text, const QString&, Icon) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
};

QString generatedShop(int goods, int documents, int contents)
{
    return QString(R"(
INSERT INTO TUSERS (FID, FTYPE, FLOGIN, FNAME, FMAINBAR, FCHILDBAR, FOTHERSET, FDISCOUNT)
VALUES (1, 0, 'ADMIN', 'Иван', '11111111111111111111', '1111111111', '1111', '10');
INSERT INTO TGOODSGROOP (FID, FIDPARENT, FGROUPNAME, FTYPE) VALUES (1, NULL, 'Все товары', 0);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO BEGIN
    INSERT INTO TGOODS (FID, FIDPARENT, FTYPE, FGOODSNAME, FUNIT, FBARCODE, FAMOUNT, FPRICE,
                        FPRINT, FCOMMENT)
    VALUES (:I, 1, MOD(:I, 10), 'Товар № ' || :I, 1, LPAD(:I, 13, '0'), :I * 0.125,
            MOD(:I, 1000) + 0.99, 1, IIF(MOD(:I, 7) = 0, 'Комментарий', NULL));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %2) DO BEGIN
    INSERT INTO TDOCUMTITLES (FID, FTYPE, FSTATE, FDATE, FTIME, FPERSON, FUSER, FSUMM,
                              FRECEIVED, FCOMMENT, FNONCASH)
    VALUES (:I, MOD(:I, 3) + 1, MOD(:I, 2), DATEADD(-MOD(:I, 1000) DAY TO CURRENT_TIMESTAMP),
            CURRENT_TIME, NULL, 1, :I * 1.5, :I * 1.5, 'Документ ' || :I, MOD(:I, 3));
    I = I + 1;
  END
  I = 1;
  WHILE (I <= %3) DO BEGIN
    INSERT INTO TDOCUMCONTENT (FID, FDOCUMID, FGOODSID, FAMOUNT, FPRICE, FDISCOUNT, FSUMM,
                               FBARCODE, FSERIAL)
    VALUES (:I, MOD(:I, %2) + 1, MOD(:I, %1) + 1, 1.5, 99.99, 0, 149.99, LPAD(:I, 13, '0'), NULL);
    I = I + 1;
  END
END^
SET TERM ; ^
SET GENERATOR GEN_TGOODS_ID TO %1;
SET GENERATOR GEN_TDOCUMTITLES_ID TO %2;
SET GENERATOR GEN_TDOCUMCONTENT_ID TO %3;
)")
        .arg(goods)
        .arg(documents)
        .arg(contents);
}

void connect(db::Database& database, const testsupport::TempDatabase& file)
{
    database.setDatabaseName(file.connectionName());
    database.Params().Add("password=" + testsupport::sysdbaPassword());
    database.setConnected(true);
}

int argument(const QStringList& args, int index, int fallback)
{
    return args.size() > index ? args[index].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int goods = argument(args, 1, 20000);
    const int documents = argument(args, 2, 20000);
    const int contents = argument(args, 3, 50000);

    std::printf("building the databases...\n");
    std::fflush(stdout);
    testsupport::TempDatabase oldFile(
        testsupport::fixtureScript("schema_2_0_6.sql") + generatedShop(goods, documents, contents));
    testsupport::TempDatabase newFile(testsupport::fixtureScript("schema_2_0_7.sql"));

    CountingLog log;
    NullWindow window;
    {
        RunContext run;
        connect(run.dbOld, oldFile);
        connect(run.dbNew, newFile);
        Transfer transfer(run.objects(), log, window);

        QElapsedTimer timer;
        timer.start();
        transfer.btnStartClick();
        const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;

        const long rows = 2L + goods + documents + contents;
        std::printf(
            "rows copied: %ld (goods %d, document headers %d, contents %d, 1 user, 1 group)\n",
            rows, goods, documents, contents);
        std::printf("log lines: %ld, last: %s\n", log.lines, qPrintable(log.last));
        std::printf("seconds: %.2f (%.0f rows/s)\n", seconds, static_cast<double>(rows) / seconds);
        run.dbOld.Close();
        run.dbNew.Close();
    }
    return log.last == QStringLiteral("ОПЕРАЦИЯ УСПЕШНО ЗАВЕРШЕНА!") ? 0 : 1;
}
