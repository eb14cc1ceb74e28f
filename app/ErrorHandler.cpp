#include "app/ErrorHandler.h"

#include "db/Error.h"

#include <QCoreApplication>
#include <QFileInfo>

QString applicationTitle(const QString& programFilePath)
{
    const QString name = QFileInfo(programFilePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString withFullStop(const QString& message)
{
    // "?" (63) gains a stop, "!" (33) and ")" (41) do not; an empty message stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void showUnhandledError(Operator& op, const std::exception& error)
{
    op.messageBox(withFullStop(db::messageOf(error)),
        applicationTitle(QCoreApplication::applicationFilePath()), Operator::Icon::Error);
}
