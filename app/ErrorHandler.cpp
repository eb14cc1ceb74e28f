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
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString errorMessage(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

void showUnhandledError(Operator& op, const std::exception& error)
{
    op.messageBox(withFullStop(errorMessage(error)),
                  applicationTitle(QCoreApplication::applicationFilePath()), Operator::Icon::Error);
}
