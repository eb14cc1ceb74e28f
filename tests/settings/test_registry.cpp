// The registry as the settings store, on Windows (under Wine, its registry).
#ifdef _WIN32

#include "settings/RegistryAccessor.h"
#include "settings/SettingsAccessor.h"
#include "tests/support/CaseName.h"
#include "tests/support/QtPrinting.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

namespace {

// A key of its own under HKEY_CURRENT_USER for each case, removed after it.
class Registry : public ::testing::Test {
protected:
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, wide(base)); }

    static const wchar_t* wide(const QString& text)
    {
        return reinterpret_cast<const wchar_t*>(text.utf16());
    }
    bool keyExists(const QString& path) const
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, wide(path), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }
    void set(const QString& name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, wide(key), wide(name), type, data, size),
            ERROR_SUCCESS);
    }
    // The text with its NUL, as programs store it.
    void setText(const QString& name, const QString& text, DWORD type = REG_SZ)
    {
        set(name, type, text.utf16(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    QString read(const QString& name)
    {
        RegistryAccessor accessor(HKEY_CURRENT_USER, KEY_READ);
        EXPECT_TRUE(accessor.OpenKey(key, false));
        return accessor.ReadString(name);
    }

    const QString base = "Software\\TRONEK-tests-" + QUuid::createUuid().toString(QUuid::Id128);
    const QString key = base + "\\TRONEKv2\\Connect";
};

} // namespace

TEST_F(Registry, MissingKeyIsCreatedEmptyAndItsValuesAreAbsent)
{
    ASSERT_FALSE(keyExists(key));
    {
        RegistryAccessor accessor(HKEY_CURRENT_USER, KEY_READ);
        EXPECT_FALSE(accessor.OpenKey(key, false)); // a reader that must leave no trace
        EXPECT_FALSE(keyExists(key));
        EXPECT_FALSE(accessor.ValueExists("Path")); // no key open
        ASSERT_TRUE(accessor.OpenKey(key, true));
        EXPECT_EQ(accessor.CurrentPath(), key);
        EXPECT_FALSE(accessor.ValueExists("Path"));
        accessor.CloseKey();
        EXPECT_TRUE(accessor.CurrentPath().isEmpty());
    }
    EXPECT_TRUE(keyExists(key));
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, wide(key), 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD values = 1;
    RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
        nullptr, nullptr, nullptr);
    RegCloseKey(opened);
    EXPECT_EQ(values, 0u);
}

struct StoredText {
    const char* name;
    DWORD type;
    QString stored;
    QString read;
};

void PrintTo(const StoredText& c, std::ostream* out)
{
    *out << c.name;
}

class RegistryText : public Registry, public ::testing::WithParamInterface<StoredText> { };

TEST_P(RegistryText, IsReadAsStored)
{
    const StoredText& c = GetParam();
    setText("Path", c.stored, c.type);
    EXPECT_EQ(read("Path"), c.read);
}

INSTANTIATE_TEST_SUITE_P(Values, RegistryText,
    ::testing::Values(StoredText { "CyrillicPath", REG_SZ,
                          QStringLiteral("C:\\Program Files\\ТРОНЕК\\База 2.0.6\\DB.FDB"),
                          QStringLiteral("C:\\Program Files\\ТРОНЕК\\База 2.0.6\\DB.FDB") },
        StoredText { "ExpandableLeftUnexpanded", REG_EXPAND_SZ,
            QStringLiteral("%APPDATA%\\ТРОНЕК\\DB.FDB"),
            QStringLiteral("%APPDATA%\\ТРОНЕК\\DB.FDB") },
        StoredText { "CutAtTheFirstNul", REG_SZ,
            QStringLiteral("C:\\DB.FDB") + QChar(0) + QStringLiteral("rest"),
            QStringLiteral("C:\\DB.FDB") }),
    testsupport::NameField());

TEST_F(Registry, EmptyValueIsEmptyText)
{
    set("Host", REG_SZ, nullptr, 0);
    EXPECT_EQ(read("Host"), "");
}

TEST_F(Registry, NumberIsNoText)
{
    const DWORD number = 3050;
    set("Port", REG_DWORD, &number, sizeof number);
    try {
        read("Port");
        FAIL() << "a number read as text";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'Port'");
    }
}

#endif
