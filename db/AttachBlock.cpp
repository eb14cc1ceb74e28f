#include "db/AttachBlock.h"

#include "db/Error.h"

#include <ibase.h>

#include <array>
#include <limits>
#include <optional>

namespace db {
namespace {

enum class ItemKind { Text, Number };

struct AttachItem {
    const char* name;
    char code;
    ItemKind kind;
};

// The attach items a connection may be given by name.
constexpr std::array attachItems{
    AttachItem{"user_name", isc_dpb_user_name, ItemKind::Text},
    AttachItem{"password", isc_dpb_password, ItemKind::Text},
    AttachItem{"password_enc", isc_dpb_password_enc, ItemKind::Text},
    AttachItem{"lc_ctype", isc_dpb_lc_ctype, ItemKind::Text},
    AttachItem{"lc_messages", isc_dpb_lc_messages, ItemKind::Text},
    AttachItem{"sql_role_name", isc_dpb_sql_role_name, ItemKind::Text},
    AttachItem{"sys_user_name", isc_dpb_sys_user_name, ItemKind::Text},
    AttachItem{"license", isc_dpb_license, ItemKind::Text},
    AttachItem{"encrypt_key", isc_dpb_encrypt_key, ItemKind::Text},
    AttachItem{"working_directory", isc_dpb_working_directory, ItemKind::Text},
    AttachItem{"process_name", isc_dpb_process_name, ItemKind::Text},
    AttachItem{"host_name", isc_dpb_host_name, ItemKind::Text},
    AttachItem{"os_user", isc_dpb_os_user, ItemKind::Text},
    AttachItem{"auth_plugin_list", isc_dpb_auth_plugin_list, ItemKind::Text},
    AttachItem{"config", isc_dpb_config, ItemKind::Text},
    AttachItem{"num_buffers", isc_dpb_num_buffers, ItemKind::Number},
    AttachItem{"sql_dialect", isc_dpb_sql_dialect, ItemKind::Number},
    AttachItem{"connect_timeout", isc_dpb_connect_timeout, ItemKind::Number},
    AttachItem{"dummy_packet_interval", isc_dpb_dummy_packet_interval, ItemKind::Number},
    AttachItem{"force_write", isc_dpb_force_write, ItemKind::Number},
    AttachItem{"no_garbage_collect", isc_dpb_no_garbage_collect, ItemKind::Number},
    AttachItem{"no_db_triggers", isc_dpb_no_db_triggers, ItemKind::Number},
};

constexpr int maxItemLength = std::numeric_limits<unsigned char>::max();

std::optional<AttachItem> findItem(const QByteArray& name)
{
    for (const AttachItem& item : attachItems) {
        if (name == item.name)
            return item;
    }
    return std::nullopt;
}

QByteArray itemName(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    QByteArray name = line.first(equals < 0 ? line.size() : equals).toByteArray().toLower();
    if (name.startsWith("isc_dpb_"))
        name.remove(0, 8);
    return name;
}

QByteArrayView itemValue(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    return equals < 0 ? QByteArrayView() : line.sliced(equals + 1);
}

void appendText(SecretBytes& block, const QByteArray& name, QByteArrayView value)
{
    if (value.size() > maxItemLength) {
        throw Error(QStringLiteral("DPB item %1 is too long: %2 bytes, at most %3")
                        .arg(QString::fromUtf8(name))
                        .arg(value.size())
                        .arg(maxItemLength));
    }
    block.push_back(static_cast<char>(value.size()));
    block.insert(block.end(), value.begin(), value.end());
}

void appendNumber(SecretBytes& block, const QByteArray& name, QByteArrayView value)
{
    bool ok = false;
    const qint32 number = value.toByteArray().trimmed().toInt(&ok);
    if (!ok) {
        throw Error(QStringLiteral("DPB item %1 needs a whole number").arg(QString::fromUtf8(name)));
    }
    // Numbers travel as four bytes, least significant first.
    const auto bits = static_cast<quint32>(number);
    block.push_back(4);
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

} // namespace

SecretBytes buildAttachBlock(const std::vector<QByteArray>& lines)
{
    SecretBytes block;
    block.reserve(1 + lines.size() * 32);
    block.push_back(isc_dpb_version1);
    for (const QByteArray& line : lines) {
        const QByteArray name = itemName(line);
        const std::optional<AttachItem> item = findItem(name);
        if (!item)
            throw Error(QStringLiteral("DPB Constant (%1) is unknown").arg(QString::fromUtf8(name)));
        block.push_back(item->code);
        if (item->kind == ItemKind::Text)
            appendText(block, name, itemValue(line));
        else
            appendNumber(block, name, itemValue(line));
    }
    return block;
}

} // namespace db
