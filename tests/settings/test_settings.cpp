#include "db/Error.h"
#include "settings/IniFileAccessor.h"
#include "settings/SettingsAccessor.h"
#include "tests/support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what ReadConnectValue asks of the store.
class RecordingAccessor : public SettingsAccessor {
public:
    bool opens = true;
    QStringList calls;

    bool OpenKey(const QString& path, bool canCreate) override
    {
        calls << QString("open %1%2").arg(path, canCreate ? " (create)" : "");
        if (opens)
            path_ = path;
        return opens;
    }
    QString CurrentPath() const override { return path_; }
    bool ValueExists(const QString& name) const override
    {
        return !path_.isEmpty() && name != "Port";
    }
    QString ReadString(const QString& name) const override { return "value of " + name; }
    void CloseKey() override { path_.clear(); }

private:
    QString path_;
};

class IniFile : public ::testing::Test {
protected:
    QString file() const { return root.filePath("TRONEK/TRONEKv2.conf"); }
    void write(const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(root.filePath("TRONEK")));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QTemporaryDir root;
    IniFileAccessor accessor { root.path() };
};

} // namespace

TEST(ReadConnectValue, OpensTheKeyOnceAndGivesTheDefaultForAnAbsentValue)
{
    RecordingAccessor accessor;
    EXPECT_EQ(ReadConnectValue(accessor, "Host", ""), "value of Host");
    EXPECT_EQ(ReadConnectValue(accessor, "Port", "none"), "none");
    EXPECT_EQ(accessor.calls, QStringList { "open " + connectKeyPath + " (create)" });
}

TEST(ReadConnectValue, EveryReadTriesAgainWhileTheKeyCannotBeOpened)
{
    RecordingAccessor accessor;
    accessor.opens = false;
    EXPECT_EQ(ReadConnectValue(accessor, "Host", ""), "");
    EXPECT_EQ(ReadConnectValue(accessor, "Path", ""), "");
    EXPECT_EQ(accessor.calls.size(), 2);
}

TEST_F(IniFile, AbsentFileIsCreatedEmptyWithItsFolders)
{
    ASSERT_TRUE(accessor.OpenKey(connectKeyPath, true));
    EXPECT_EQ(accessor.CurrentPath(), connectKeyPath);
    EXPECT_TRUE(QFileInfo(file()).isFile());
    EXPECT_EQ(QFileInfo(file()).size(), 0);
    EXPECT_FALSE(accessor.ValueExists("Host"));
}

TEST_F(IniFile, FileThatCannotBeMadeLeavesNoKeyOpen)
{
    // A plain file where the folder should be.
    QFile blocker(root.filePath("TRONEK"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(accessor.OpenKey(connectKeyPath, true));
    EXPECT_TRUE(accessor.CurrentPath().isEmpty());
    EXPECT_FALSE(accessor.ValueExists("Host"));
    EXPECT_EQ(ReadConnectValue(accessor, "Host", ""), "");
}

TEST_F(IniFile, ValuesAreTheRawTextAfterTheFirstEqualsSign)
{
    write(QByteArrayLiteral("\xEF\xBB\xBF[Connect]\n"
                            "Host=localhost\n"
                            "# Path=commented\n"
                            "Path=D:\\Базы\\Магазин 1\\DB.FDB\n"
                            "Login=%41 \"x\", y\\z\n"
                            "Port=30\x00"
                            "50\n"
                            "[Next]\n"
                            "Host=other\n"));
    ASSERT_TRUE(accessor.OpenKey(connectKeyPath, true));
    EXPECT_EQ(accessor.ReadString("Host"), "localhost");
    EXPECT_EQ(accessor.ReadString("HOST"), "localhost");
    EXPECT_EQ(accessor.ReadString("Path"), "D:\\Базы\\Магазин 1\\DB.FDB");
    EXPECT_EQ(accessor.ReadString("Login"), "%41 \"x\", y\\z");
    EXPECT_EQ(accessor.ReadString("Port"), "30"); // cut at the NUL, as a registry text
    accessor.CloseKey();
    EXPECT_TRUE(accessor.CurrentPath().isEmpty());
    EXPECT_FALSE(accessor.ValueExists("Host"));
}

TEST_F(IniFile, ValueThatIsNotUtf8IsNoText)
{
    // 0xCB starts a two-byte UTF-8 sequence, but 0xEE cannot continue one. The value still counts
    // as existing; only reading it throws.
    write("[Connect]\nHost=\xCB\xEE\xEA\xE0\xEB\xFC\n");
    ASSERT_TRUE(accessor.OpenKey(connectKeyPath, true));
    ASSERT_TRUE(accessor.ValueExists("Host"));
    try {
        accessor.ReadString("Host");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(db::messageOf(error), "Invalid data type for 'Host'");
    }
}

TEST_F(IniFile, AccessorNeverWritesTheFile)
{
    const QByteArray content = "[Connect]\r\nHost=a\r\n";
    write(content);
    {
        // The inner scope destroys the reader before the comparison, so a write made on
        // destruction would be noticed too. The value comes back without its carriage return,
        // while the file must keep it.
        IniFileAccessor reader(root.path());
        ASSERT_TRUE(reader.OpenKey(connectKeyPath, true));
        EXPECT_EQ(ReadConnectValue(reader, "Host", ""), "a");
    }
    QFile in(file());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), content);
}
