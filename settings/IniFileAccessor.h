#pragma once

#include "settings/SettingsAccessor.h"

#include <QByteArray>
#include <QMap>

// The settings store where there is no registry: a key path
// "Software\<folders...>\<file>\<section>" is the section [<section>] of the
// INI file <root>/<folders...>/<file>.conf; the connection settings' key
// "Software\TRONEK\TRONEKv2\Connect" is [Connect] in <root>/TRONEK/TRONEKv2.conf.
//
// A value is the raw text after the first "=" of its line, up to the end of
// the line (a CR before the LF dropped) and cut at a NUL, as a registry text
// is. QSettings is not used: it reads "\" as an escape, quotes and commas as
// lists and percent signs as codes, so a Windows path such as
// C:\base\DB.FDB or a folder name with a comma would come back changed.
// Names of values and sections compare without regard to case, as registry
// names do; the first line of a name counts; lines beginning with ";" or "#"
// are comments. The accessor never writes a value: it only creates the file
// and its folders, empty, when absent.
class IniFileAccessor : public SettingsAccessor {
public:
    explicit IniFileAccessor(QString rootFolder);

    bool OpenKey(const QString& path, bool canCreate) override;
    QString CurrentPath() const override { return currentPath_; }
    bool ValueExists(const QString& name) const override;
    // A value that is not valid UTF-8 holds no text: "Invalid data type for
    // '<name>'".
    QString ReadString(const QString& name) const override;
    void CloseKey() override;

private:
    QString rootFolder_;
    QString currentPath_;
    QMap<QString, QByteArray> values_; // by lower-cased name
};

// The user's config folder: $XDG_CONFIG_HOME, by default ~/.config.
QString userConfigFolder();
