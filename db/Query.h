#pragma once

#include "db/Field.h"
#include "db/Statement.h"

#include <QString>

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

    // Reads the whole result of the text on a thread of its own, in this
    // query's transaction, while the caller goes on: with another connection,
    // or over the rows this query holds (nothing else of this query's may be
    // used meanwhile). The next Open of exactly that text takes the result
    // instead of reading it, and raises there the error reading it met; the
    // result is then as Open and FetchAll leave it. Another text, or a
    // second prefetch, waits for the reading and drops it. When no thread
    // can be started, nothing is read ahead and the Open reads the result itself.
    void prefetch(const QString& text);
    // The text being read ahead; empty when none is.
    QString prefetchText() const;
    // Waits until the reading ahead has ended, keeping its result (or its
    // error) for the Open, so that the caller may use the connection again.
    void waitForPrefetch() const noexcept;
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
