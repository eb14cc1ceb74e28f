#include "db/AttachBlock.h"

#include "db/Error.h"

#include <ibase.h>

#include <limits>

namespace db {
namespace {

struct ItemCode {
    char code;
    const char* name; // for messages only
};

// Every enumerator has its case and there is no default, so an item added to
// the enum without its code is a compiler warning, not a silent gap.
ItemCode codeOf(ConnectItem item)
{
    switch (item) {
    case ConnectItem::UserName:
        return { isc_dpb_user_name, "user_name" };
    case ConnectItem::Password:
        return { isc_dpb_password, "password" };
    case ConnectItem::CharacterSet:
        return { isc_dpb_lc_ctype, "lc_ctype" };
    case ConnectItem::Role:
        return { isc_dpb_sql_role_name, "sql_role_name" };
    }
    Q_UNREACHABLE();
}

constexpr std::size_t maxItemLength = std::numeric_limits<unsigned char>::max();

} // namespace

SecretBytes buildAttachBlock(const std::vector<AttachItem>& items)
{
    SecretBytes block;
    block.reserve(1 + items.size() * 32);
    block.push_back(isc_dpb_version1);
    for (const AttachItem& item : items) {
        const ItemCode code = codeOf(item.item);
        if (item.value.size() > maxItemLength) {
            throw Error(QStringLiteral("DPB item %1 is too long: %2 bytes, at most %3")
                            .arg(QLatin1String(code.name))
                            .arg(item.value.size())
                            .arg(maxItemLength));
        }
        block.push_back(code.code);
        block.push_back(static_cast<char>(item.value.size()));
        block.insert(block.end(), item.value.begin(), item.value.end());
    }
    return block;
}

} // namespace db
