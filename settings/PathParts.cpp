/*
 * Cuts a path just after its last separator, whichever kind stands furthest right.
 */
#include "settings/PathParts.h"

#include <algorithm>

namespace {

qsizetype lastSeparator(const QString& path)
{
    return std::max({ path.lastIndexOf(u'\\'), path.lastIndexOf(u':'), path.lastIndexOf(u'/') });
}

} // namespace

QString folderOf(const QString& path)
{
    // With no separator, -1 + 1 takes 0 characters.
    return path.left(lastSeparator(path) + 1);
}

QString fileNameOf(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}
