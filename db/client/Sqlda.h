#pragma once

#include "db/Descriptors.h"

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace db::detail {

// Owner of an XSQLDA of a given capacity.
class Sqlda {
public:
    explicit Sqlda(int capacity = 1);
    XSQLDA* get() const { return sqlda_.get(); }
    int count() const { return sqlda_->sqld; }
    int capacity() const { return sqlda_->sqln; }
    bool fits() const { return count() <= capacity(); }
    XSQLVAR& operator[](int index) const { return sqlda_->sqlvar[index]; }
    // A NULL descriptor for the client library when there is nothing to describe.
    XSQLDA* getOrNull() const { return count() > 0 ? get() : nullptr; }

private:
    struct Free {
        void operator()(XSQLDA* sqlda) const noexcept;
    };
    std::unique_ptr<XSQLDA, Free> sqlda_;
};

// The variable's type as described or bound.
SqlType typeOf(const XSQLVAR& var);
// Types the variable as given, nullable, so that its indicator is read.
void setType(XSQLVAR& var, const SqlType& type);

// Bytes the client library reads or writes at sqldata for one variable: a
// VARCHAR's length word and its room, else the described length.
std::size_t dataSize(const XSQLVAR& var);

// The memory an output descriptor fetches one row into.
class RowBuffer {
public:
    // Points every variable of the descriptor at room of its own and marks it
    // nullable, so that its indicator is always set.
    void bind(Sqlda& output);

private:
    std::vector<std::int64_t> storage_; // 8-byte aligned for every type
    std::vector<short> indicators_;
};

std::vector<ResultColumn> describeColumns(const Sqlda& output);

// The handles a blob is read or written with.
struct BlobContext {
    isc_db_handle* database;
    isc_tr_handle* transaction;
};

// Appends the row that the descriptor holds: per column a tag byte that says
// NULL or the length (a 4-byte length follows the tag of a long value) and
// the value's bytes; a blob is read whole, here.
void appendRow(const Sqlda& output, const BlobContext& blobs, std::vector<char>& to);

// Appends one column as appendRow does.
void appendColumn(const XSQLVAR& var, const BlobContext& blobs, std::vector<char>& to);

} // namespace db::detail
