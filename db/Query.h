#pragma once

#include "db/Field.h"
#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

// The buffered reading query: Open executes the SELECT and reads its first
// row, FetchAll reads every row into memory, First and Next move over them.
class Query : public Statement {
public:
    // The name leads the query's own error texts ("<name>: ...").
    Query(Database& database, Transaction& transaction, QString name);
    ~Query() override;

    void Open(); // does nothing when open

    // Blobs of up to blobTextBytes come with their row, read as a text of
    // the blob's character set (binary ones as OCTETS), instead of one blob
    // read after another; the values, NULL and empty included, are the same.
    // On by default; applies from the next prepare.
    static constexpr int blobTextBytes = 4096;
    void setBlobsWithRow(bool on) { blobsWithRow_ = on; }
    bool blobsWithRow() const { return blobsWithRow_; }
    // With blobs read with their row: whether the server is first asked for
    // the longest blob of each column, so that a row declares no wider a text
    // than its table's blobs need and more rows come in each fetch (the
    // client library takes as many as 1 MB of declared rows hold). The text
    // is run once more for it: only for a text that reads stored rows and
    // changes nothing. Off by default; applies from the next prepare.
    void setBlobTextFitted(bool on) { blobTextFitted_ = on; }
    void Close() override;
    bool Active() const; // open

    // Reads the whole results of the texts, one after another, on a thread
    // of their own, in this query's transaction, while the caller goes on:
    // with another connection, or over the rows this query holds. The next
    // Open of one of those texts takes its result instead of reading it, and
    // raises there the error reading it met; the result is then as Open and
    // FetchAll leave it. Such an Open asks the server nothing, and the
    // statement it replaces is freed once the readings have ended, so that
    // meanwhile only their thread uses the connection. The texts before it
    // are dropped, and after a text whose reading failed the rest are left
    // to their Opens. A text that none of them is, or a prefetch of other
    // texts, waits for the reading and drops it; a prefetch of exactly the
    // texts not yet taken goes on with them. When no thread can be started,
    // nothing is read ahead and each Open reads its result itself.
    void prefetch(const QStringList& texts);
    void prefetch(const QString& text);
    // The next text read ahead and not taken; empty when none is.
    QString prefetchText() const;
    // Waits until no reading ahead is under way and keeps the next from
    // beginning until resumePrefetch or the next Open, so that the caller
    // may use the connection meanwhile; what was read is kept for the Opens.
    void holdPrefetch() noexcept;
    void resumePrefetch() noexcept;
    // Waits for the reading ahead and forgets it: before its transaction
    // ends or its connection closes, which must not happen under it.
    void dropPrefetch() noexcept;

    void FetchAll();
    int RecordCount() const; // rows fetched so far
    void First();
    void Next(); // after the last row only marks the end
    bool Eof() const;

    int FieldCount() const;
    Field Fields(int index) const;
    // Case-insensitive; a missing name fails with
    // "<query name>: Field '<name>' not found".
    Field FieldByName(const QString& name) const;
    // The index of the column FieldByName finds, for Fields; a missing name
    // fails as there.
    int FieldIndex(const QString& name) const;

protected:
    void discardResult() noexcept override;

private:
    struct Result;
    struct Prefetch;
    bool takePrefetched();
    detail::PreparedStatement& foldBlobs(detail::PreparedStatement& statement);
    const std::vector<detail::ResultColumn>& columns() const;
    bool fetchRow();
    void closeQuietly() noexcept;
    void moveTo(int row);
    const Result& openResult() const;
    std::unique_ptr<Result> result_;
    std::unique_ptr<Prefetch> prefetch_;
    bool blobsWithRow_ = true;
    bool blobTextFitted_ = false;
};

} // namespace db
