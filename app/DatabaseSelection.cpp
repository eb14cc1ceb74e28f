#include "app/ErrorHandler.h"
#include "app/MainWindow.h"
#include "db/Error.h"
#include "settings/DefaultPaths.h"
#include "settings/PathParts.h"

#include <QCheckBox>
#include <QLineEdit>

// What differs between the current (2.0.6) and the new (2.0.7) database.
struct TfrmMain::Side {
    QLineEdit* edit;
    QCheckBox* mark;
    db::Database& database;
    bool current;
    QString askText;
    QString notFoundText;
};

TfrmMain::Side TfrmMain::oldSide()
{
    return { edOld, chkOld, run_.dbOld, true,
        QStringLiteral("Необходимо указать путь к текущей БД"),
        QStringLiteral("Не удалось найти файл БД") };
}

TfrmMain::Side TfrmMain::newSide()
{
    return { edNew, chkNew, run_.dbNew, false, QStringLiteral("Необходимо указать путь к новой БД"),
        QStringLiteral("Не удалось найти файл новой БД") };
}

void TfrmMain::btnOldClick()
{
    selectAndConnect(oldSide());
}

void TfrmMain::btnNewClick()
{
    selectAndConnect(newSide());
}

namespace {

// For the current side, a settings path that names the new database overrides even the edit's
// text; otherwise a non-empty edit wins over the settings.
QString candidatePath(const QString& path, const QString& edited, bool current)
{
    if (current && namesNewDatabase(path))
        return defaultCurrentDatabasePath(path);
    if (!edited.isEmpty())
        return edited;
    return current ? path : defaultNewDatabasePath(path);
}

} // namespace

void TfrmMain::selectAndConnect(const Side& side)
{
    const bool marked = side.mark->isChecked();
    if (marked)
        side.database.setConnected(false);
    QString candidate = candidatePath(ConnectParam.cpPath, side.edit->text(), side.current);
    if (marked || !operator_.fileExists(candidate)) {
        operator_.messageBox(
            side.askText, QStringLiteral("Подключение"), Operator::Icon::Information);
        const std::optional<QString> chosen = operator_.chooseDatabaseFile(folderOf(candidate));
        if (chosen && !operator_.fileExists(*chosen)) {
            AddLog(side.notFoundText, 0);
            // The connection is closed by now, and the mark says so.
            side.mark->setChecked(false);
            return;
        }
        if (chosen)
            candidate = *chosen;
    }
    connectDatabase(side, candidate);
}

void TfrmMain::connectDatabase(const Side& side, const QString& candidate)
{
    try {
        if (side.database.Connected())
            side.database.Close();
        // The settings' Login is read and not used: the preset user connects.
        RunContext::connect(
            side.database, ConnectParam.cpHost + u':' + candidate, QString(), DBPassword);
        side.edit->setText(candidate);
        side.mark->setChecked(true);
    } catch (const std::exception& error) {
        if (side.database.Connected())
            side.database.Close();
        operator_.messageBox(
            QStringLiteral("Не удалось подключиться к серверу") + QChar(13) + db::messageOf(error),
            QStringLiteral("Подключение"), Operator::Icon::Error);
        side.edit->clear();
        side.mark->setChecked(false);
    }
}
