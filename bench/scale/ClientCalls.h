#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QString>

#include <vector>

// The few calls of the client library's C API the benchmark's own loops
// make, each throwing std::runtime_error with the server's message.

class Status {
public:
    ISC_STATUS* operator&() { return vector_; }
    // Throws the server's message when the last call failed.
    void check(const char* what);

private:
    ISC_STATUS vector_[ISC_STATUS_LENGTH] = {};
};

// As SYSDBA, through the connection character set given.
isc_db_handle attach(const QString& connection, const QString& password,
    const QByteArray& characterSet = QByteArrayLiteral("WIN1251"));
isc_tr_handle startTransaction(isc_db_handle* db, const std::vector<char>& tpb);
