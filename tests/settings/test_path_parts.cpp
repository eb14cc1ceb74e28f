#include "settings/PathParts.h"
#include "tests/support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(PathParts, FolderEndsAtTheLastSeparatorAndTheNameFollowsIt)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        { "C:\\base\\DB.FDB", "C:\\base\\", "DB.FDB" },
        { "C:DB.FDB", "C:", "DB.FDB" },
        { "/var/lib/base/TRONEK_DB_2.0.7.FDB", "/var/lib/base/", "TRONEK_DB_2.0.7.FDB" },
        { "server:/base/x\\DB.FDB", "server:/base/x\\", "DB.FDB" },
        { "DB.FDB", "", "DB.FDB" },
        { "C:\\base\\", "C:\\base\\", "" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(fileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
    }
}
