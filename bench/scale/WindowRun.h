#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

// One whole transfer through the real window, in this process: the window
// created on a settings folder naming oldPath (the new database is the
// default beside it), both sides connected as at start-up by an operator
// who types the password, the window shown, and the start button pressed.
// batching, readingAhead and overlapped are the run's switches (Transfer's
// setInsertBatching, setReadingAhead, setOverlappedBlocks). Returns the figures of the run: seconds, processor seconds, executes sent
// on the new connection (in all and per step), time spent in the window's
// AddLog and in painting, memory, and the log's line count and last line.
// The settings name host (a relay's "127.0.0.1/port" too); roundTrips, when
// given, counts the round trips so far, noted for each step.
QJsonObject windowRun(const QString& oldPath, const QString& password, bool batching,
    bool readingAhead, const QString& host = QStringLiteral("localhost"),
    const std::function<qint64()>& roundTrips = {}, bool overlapped = true);
