#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The reference loop on the client library's C API alone: for each table,
// the columns both databases have are read with one plain SELECT and a
// fetch loop, and each fetched row is sent by one prepared INSERT executed
// per row, its input message the fetched one. Blobs are copied segment by
// segment into new blobs. One reading and one writing transaction, committed
// at the end. Returns the rows copied; throws std::runtime_error with the
// server's message.
// afterTable, when given, is told each table's name and rows once it is copied.
long bareCopy(const QString& oldConnection, const QString& newConnection, const QString& password,
    const QStringList& tables, const std::function<void(const QString&, long)>& afterTable = {});
