#pragma once

#include <QJsonObject>
#include <QString>

// One whole transfer through the real window, in this process: the window
// created on a settings folder naming oldPath (the new database is the
// default beside it), both sides connected as at start-up by an operator
// who types the password, the window shown, and the start button pressed.
// Returns the figures of the run: seconds, processor seconds, executes sent
// on the new connection (in all and per step), time spent in the window's
// AddLog and in painting, memory, and the log's line count and last line.
QJsonObject windowRun(const QString& oldPath, const QString& password, bool batching);
