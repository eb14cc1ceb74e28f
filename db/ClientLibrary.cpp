/*
 * Supplies the Firebird client functions to the rest of the program. Outside Windows they are
 * linked in, and there is never a problem to report. On Windows the first call of any of them, or
 * of clientLibraryProblem, searches for a client DLL once, resolves every listed function and
 * keeps the outcome for the life of the process. Later calls pass straight through the table of
 * pointers. When no usable DLL was found, calls that take a status vector fail with an error built
 * from the search report, and fb_interpret reads that report back, so callers handle it like a
 * server error.
 */
#include "db/ClientLibrary.h"

#ifndef _WIN32

namespace db {

QString clientLibraryProblem()
{
    return {}; // linked with the program
}

} // namespace db

#else

#include <windows.h>

#include <ibase.h>
#include <iberror.h>

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <cstring>
#include <vector>

// Every client function the programs call is defined here with the header's
// signature and forwards to the library's own entry point, so the rest of
// the layer calls the client as on Linux. The list is the programs' and
// their tests': a call of any other client function fails to link.
// clang-format off
#define CLIENT_FUNCTIONS(X)                                                                    \
    X(fb_disconnect_transaction) X(fb_interpret) X(fb_shutdown) X(fb_shutdown_callback)        \
    X(fb_sqlstate) X(isc_attach_database) X(isc_cancel_blob) X(isc_close_blob)                 \
    X(isc_commit_transaction) X(isc_create_blob2) X(isc_database_info) X(isc_detach_database)  \
    X(isc_dsql_allocate_statement) X(isc_dsql_describe) X(isc_dsql_describe_bind)              \
    X(isc_dsql_exec_immed2) X(isc_dsql_execute) X(isc_dsql_execute2)                           \
    X(isc_dsql_execute_immediate) X(isc_dsql_fetch) X(isc_dsql_free_statement)                 \
    X(isc_dsql_prepare) X(isc_dsql_sql_info) X(isc_get_segment) X(isc_open_blob2)              \
    X(isc_put_segment) X(isc_rollback_transaction)                                             \
    X(isc_start_multiple) X(isc_vax_integer)
// clang-format on

namespace db {

namespace {

// One pointer per listed function, typed from the header's own declaration, calling convention
// included. A function added to the list gets its field, its lookup and its place in the error
// report from the same macro, but its forwarding definition below has to be written by hand.
struct Entries {
// For fb_shutdown this gives "decltype(&::fb_shutdown) fb_shutdown = nullptr;". The leading :: is
// needed because the field bears the function's name.
#define CLIENT_ENTRY(name) decltype(&::name) name = nullptr;
    CLIENT_FUNCTIONS(CLIENT_ENTRY)
#undef CLIENT_ENTRY
};

// In order of preference: the constructor tries the first name in every place before it turns to
// the second.
const wchar_t* const fileNames[] = { L"gds32.dll", L"fbclient.dll" };
const wchar_t* const instancesKey = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

// Windows' own text for an error code about a file, without the period and
// line break it ends with.
QString systemMessage(DWORD code, const QString& file)
{
    // With ALLOCATE_BUFFER the system allocates the text and stores its address here, which is why
    // the pointer's own address is passed under a cast. On failure it stays null, which LocalFree
    // accepts.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // IGNORE_INSERTS leaves a "%1" of the message in place, for the replacement below to fill with
    // the file. A code without a system text falls back to its number.
    QString text = length > 0 ? QString::fromWCharArray(buffer, static_cast<qsizetype>(length))
                              : QStringLiteral("код %1").arg(code);
    LocalFree(buffer);
    text.replace(QStringLiteral("%1"), file); // "... for %1"
    // System messages end in a period followed by a line break, so both kinds of character are
    // stripped in one loop, whatever their order.
    while (text.endsWith(u'.') || (!text.isEmpty() && text.back().isSpace()))
        text.chop(1);
    return text;
}

QString programFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    // A truncated path is reported as a length equal to the buffer's size, so only a smaller
    // length means that the whole path arrived. Otherwise the buffer doubles, 260 to 520 to 1040,
    // and the call is repeated.
    for (;;) {
        const DWORD length
            = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            const QString file
                = QString::fromWCharArray(path.data(), static_cast<qsizetype>(length));
            // Keeps the final backslash, so a file name can be appended directly: "C:\App\a.exe"
            // gives "C:\App\".
            return file.left(file.lastIndexOf(u'\\') + 1);
        }
        path.resize(path.size() * 2);
    }
}

// The folder of the Firebird installation the registry names, or empty.
QString registeredInstallation()
{
    // The first query only asks for the size, which is in bytes; the second fetches the text.
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, instancesKey, L"DefaultInstance", RRF_RT_REG_SZ, nullptr,
            nullptr, &size)
        != ERROR_SUCCESS)
        return {};
    // Converts bytes to characters and adds one: 20 bytes give 11 elements. They start as zeros,
    // so the text is terminated in any case.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, instancesKey, L"DefaultInstance", RRF_RT_REG_SZ, nullptr,
            text.data(), &size)
        != ERROR_SUCCESS)
        return {};
    QString folder = QString::fromWCharArray(text.data());
    if (!folder.isEmpty() && !folder.endsWith(u'\\'))
        folder += u'\\';
    return folder;
}

// Ends construction in one of two states: module_ set with entries_ complete, or module_ null with
// problem_ and lines_ filled. Nothing changes afterwards, and fail relies on that because it hands
// out pointers into lines_.
class ClientLibrary {
public:
    ClientLibrary()
    {
        const QString besideProgram = programFolder();
        const QString installation = registeredInstallation();
        QStringList folders { besideProgram };
        // Firebird 3 and later keep the client in the installation's own
        // folder, 2.5 in its bin folder.
        if (!installation.isEmpty())
            folders << installation << installation + QStringLiteral("bin\\");
        // The name is the outer loop, so gds32.dll in the search path wins over an fbclient.dll
        // beside the program.
        for (const wchar_t* name : fileNames) {
            for (const QString& folder : folders) {
                // An empty folder, left when the program's path could not be had, is skipped: the
                // bare name would otherwise be looked up in the current directory.
                if (!folder.isEmpty() && tryFile(folder + QString::fromWCharArray(name)))
                    return;
            }
            if (trySearchPath(name, besideProgram))
                return;
        }
        describeProblem(besideProgram, installation);
    }

    bool loaded() const { return module_ != nullptr; }
    const Entries& entries() const { return entries_; }
    const QString& problem() const { return problem_; }

    // Fills a status vector with the problem, as the library fills one with
    // a server error; fb_interpret below reads it back line by line.
    ISC_STATUS fail(ISC_STATUS* status) const
    {
        // The first line takes four slots, as an error code with a string argument, and each
        // further line two. With at most eight lines that is 4 + 7 * 2 + 1 = 19 slots, within the
        // 20 of a status vector. Valid only when nothing was loaded, since lines_ is empty
        // otherwise.
        status[0] = isc_arg_gds;
        status[1] = isc_random;
        status[2] = isc_arg_string;
        // The vector carries the address, not the text; the bytes belong to lines_, which lives as
        // long as the process.
        status[3] = reinterpret_cast<ISC_STATUS>(lines_.front().constData());
        std::size_t at = 4;
        for (std::size_t line = 1; line < lines_.size(); ++line) {
            status[at++] = isc_arg_interpreted;
            status[at++] = reinterpret_cast<ISC_STATUS>(lines_[line].constData());
        }
        status[at] = isc_arg_end;
        // The code is nonzero, so a caller that tests only the return value sees a failure as
        // well.
        return status[1];
    }

private:
    bool tryFile(const QString& path)
    {
        // A file that is simply absent is no event and leaves no trace in the report; only one
        // that exists and fails to load is noted.
        if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()))
            == INVALID_FILE_ATTRIBUTES)
            return false;
        // The kit's own DLLs (its C runtime, ICU) are found beside it.
        HMODULE module = LoadLibraryExW(
            reinterpret_cast<const wchar_t*>(path.utf16()), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == nullptr) {
            unusable_ << QStringLiteral("%1 не загружается: %2")
                             .arg(path, systemMessage(GetLastError(), path));
            return false;
        }
        return take(module, path);
    }

    // The search begins beside the program: a file there that failed
    // already is not reported twice.
    bool trySearchPath(const wchar_t* name, const QString& besideProgram)
    {
        const QString file = QString::fromWCharArray(name);
        HMODULE module = LoadLibraryW(name);
        if (module == nullptr) {
            // Taken at once, because the calls below may overwrite the thread's last error.
            const DWORD error = GetLastError();
            const bool triedBeside = GetFileAttributesW(reinterpret_cast<const wchar_t*>(
                                         (besideProgram + file).utf16()))
                != INVALID_FILE_ATTRIBUTES;
            // ERROR_MOD_NOT_FOUND is the ordinary result when no folder of the search path has the
            // file, so it is left out of the report.
            if (error != ERROR_MOD_NOT_FOUND && !triedBeside)
                unusable_ << QStringLiteral("%1 из путей поиска не загружается: %2")
                                 .arg(file, systemMessage(error, file));
            return false;
        }
        return take(module, file);
    }

    // Accepts a library only if it exports every listed function. The pointers are gathered in a
    // local table and copied to entries_ at the end, so a rejected library leaves nothing behind
    // and the search goes on with the next candidate.
    bool take(HMODULE module, const QString& path)
    {
        Entries found;
        QStringList missing;
// The exported name is made from the same token as the field, so the two cannot drift apart. A
// failed lookup does not stop the others: the report names all the missing functions at once.
#define CLIENT_RESOLVE(name)                                                                       \
    found.name = reinterpret_cast<decltype(&::name)>(                                              \
        reinterpret_cast<void (*)()>(GetProcAddress(module, #name)));                              \
    if (found.name == nullptr)                                                                     \
        missing << QStringLiteral(#name);
        CLIENT_FUNCTIONS(CLIENT_RESOLVE)
#undef CLIENT_RESOLVE
        if (!missing.isEmpty()) {
            unusable_ << QStringLiteral("в %1 нет функций %2 (нужен клиент Firebird 2.5 или новее)")
                             .arg(path, missing.join(QStringLiteral(", ")));
            // The addresses in found are dead from here on; the table is dropped with this return.
            FreeLibrary(module);
            return false;
        }
        module_ = module;
        entries_ = found;
        return true;
    }

    void describeProblem(const QString& besideProgram, const QString& installation)
    {
        // Four lines say where the search went, then come the files that were found but rejected,
        // then the advice. That order matters for the merging below, which joins lines from the
        // end.
        QStringList lines;
        lines << QStringLiteral("Не найдена клиентская библиотека Firebird: искали gds32.dll, "
                                "затем fbclient.dll")
              << QStringLiteral("- рядом с программой: %1")
                     .arg(QDir::toNativeSeparators(besideProgram))
              << (installation.isEmpty()
                         ? QStringLiteral("- в установке Firebird из реестра: её нет "
                                          "(HKLM\\%1, DefaultInstance)")
                               .arg(QString::fromWCharArray(instancesKey))
                         : QStringLiteral("- в установке Firebird из реестра: %1 и %1bin\\")
                               .arg(installation))
              << QStringLiteral("- в путях поиска Windows (папка System32, PATH)");
        lines << unusable_;
        lines << QStringLiteral("Установите клиент Firebird той же разрядности, что и программа "
                                "(64 бита), или положите fbclient.dll рядом с программой.");
        // The full text with one line per entry, taken before the merging, which affects only the
        // copy for status vectors.
        problem_ = lines.join(u'\n');
        for (const QString& line : lines)
            lines_.push_back(line.toUtf8());
        // A status vector (ISC_STATUS_LENGTH) has room for eight lines.
        while (lines_.size() > 8) {
            // Joins the last line to the one before it until eight remain. With ten lines the
            // tenth goes onto the ninth, and that pair onto the eighth, which then holds three; no
            // text is lost.
            lines_[lines_.size() - 2] += '\n' + lines_.back();
            lines_.pop_back();
        }
    }

    // Never released after a success: the pointers in entries_ are valid only while the module
    // stays loaded.
    HMODULE module_ = nullptr;
    Entries entries_;
    // Reasons why files that were found could not be used, in the order they were tried.
    QStringList unusable_;
    QString problem_;
    // UTF-8 bytes of the report's lines, whose addresses fail puts into status vectors.
    std::vector<QByteArray> lines_;
};

// The static is built on the first call, once even if several threads arrive together. The outcome
// is final: a client installed later is noticed only by a new process.
const ClientLibrary& library()
{
    static const ClientLibrary loaded;
    return loaded;
}

// Serves the functions whose first argument is the status vector; the others have no place for an
// error and are written out by hand below. The entry is a pointer to a field of Entries, so it can
// be named before the library is loaded. Without the library only the status vector is written:
// handles and output buffers keep what they held.
template <class Entry, class... Args>
ISC_STATUS forward(Entry Entries::*entry, ISC_STATUS* status, Args... args)
{
    const ClientLibrary& client = library();
    if (!client.loaded())
        return client.fail(status);
    return (client.entries().*entry)(status, args...);
}

} // namespace

// Asking is enough to start the search, so a program can call this early and show the text before
// it tries to connect. Empty once a library is loaded.
QString clientLibraryProblem()
{
    return library().problem();
}

} // namespace db

using db::forward;

extern "C" {

ISC_STATUS ISC_EXPORT fb_disconnect_transaction(ISC_STATUS* s, isc_tr_handle* t)
{
    return forward(&db::Entries::fb_disconnect_transaction, s, t);
}

// Without the library the status vector is one this file filled: its texts
// are given back as they stand.
ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** cursor)
{
    const db::ClientLibrary& client = db::library();
    if (client.loaded())
        return client.entries().fb_interpret(buffer, size, cursor);
    const ISC_STATUS* at = *cursor;
    const char* text = nullptr;
    // Recognises the two shapes that fail writes and steps the cursor over the one it used, four
    // slots or two. At the closing isc_arg_end neither matches and the result is 0, which ends the
    // caller's loop.
    if (at[0] == isc_arg_gds && at[1] == isc_random && at[2] == isc_arg_string) {
        text = reinterpret_cast<const char*>(at[3]);
        *cursor = at + 4;
    } else if (at[0] == isc_arg_interpreted) {
        text = reinterpret_cast<const char*>(at[1]);
        *cursor = at + 2;
    }
    if (text == nullptr || size == 0)
        return 0;
    // Leaves room for the terminator: a text of 300 bytes in a buffer of 256 gives 255 bytes and a
    // NUL. The returned length does not count the NUL.
    const std::size_t length = std::min<std::size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<ISC_LONG>(length);
}

// Without the library there is nothing to shut down, so the call reports success.
int ISC_EXPORT fb_shutdown(unsigned int timeout, const int reason)
{
    const db::ClientLibrary& client = db::library();
    return client.loaded() ? client.entries().fb_shutdown(timeout, reason) : 0;
}

ISC_STATUS ISC_EXPORT fb_shutdown_callback(
    ISC_STATUS* s, FB_SHUTDOWN_CALLBACK callback, const int mask, void* arg)
{
    return forward(&db::Entries::fb_shutdown_callback, s, callback, mask, arg);
}

// The state buffer must have room for six bytes: five characters and the terminator.
void ISC_EXPORT fb_sqlstate(char* state, const ISC_STATUS* status)
{
    const db::ClientLibrary& client = db::library();
    if (client.loaded())
        client.entries().fb_sqlstate(state, status);
    else
        std::memcpy(state, "08001", 6); // the client could not connect
}

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* s, short nameLength, const ISC_SCHAR* name,
    isc_db_handle* db, short dpbLength, const ISC_SCHAR* dpb)
{
    return forward(&db::Entries::isc_attach_database, s, nameLength, name, db, dpbLength, dpb);
}

ISC_STATUS ISC_EXPORT isc_cancel_blob(ISC_STATUS* s, isc_blob_handle* blob)
{
    return forward(&db::Entries::isc_cancel_blob, s, blob);
}

ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* s, isc_blob_handle* blob)
{
    return forward(&db::Entries::isc_close_blob, s, blob);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* s, isc_tr_handle* t)
{
    return forward(&db::Entries::isc_commit_transaction, s, t);
}

ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* t,
    isc_blob_handle* blob, ISC_QUAD* id, short bpbLength, const ISC_SCHAR* bpb)
{
    return forward(&db::Entries::isc_create_blob2, s, db, t, blob, id, bpbLength, bpb);
}

// The buffer is filled only on success, so the status has to be checked before its items are
// parsed.
ISC_STATUS ISC_EXPORT isc_database_info(ISC_STATUS* s, isc_db_handle* db, short itemsLength,
    const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer)
{
    return forward(
        &db::Entries::isc_database_info, s, db, itemsLength, items, bufferLength, buffer);
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* s, isc_db_handle* db)
{
    return forward(&db::Entries::isc_detach_database, s, db);
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(
    ISC_STATUS* s, isc_db_handle* db, isc_stmt_handle* st)
{
    return forward(&db::Entries::isc_dsql_allocate_statement, s, db, st);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(
    ISC_STATUS* s, isc_stmt_handle* st, unsigned short dialect, XSQLDA* da)
{
    return forward(&db::Entries::isc_dsql_describe, s, st, dialect, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(
    ISC_STATUS* s, isc_stmt_handle* st, unsigned short dialect, XSQLDA* da)
{
    return forward(&db::Entries::isc_dsql_describe_bind, s, st, dialect, da);
}

ISC_STATUS ISC_EXPORT isc_dsql_exec_immed2(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* t,
    unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, const XSQLDA* in,
    const XSQLDA* out)
{
    return forward(&db::Entries::isc_dsql_exec_immed2, s, db, t, length, sql, dialect, in, out);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(
    ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* st, unsigned short dialect, const XSQLDA* in)
{
    return forward(&db::Entries::isc_dsql_execute, s, t, st, dialect, in);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* st,
    unsigned short dialect, const XSQLDA* in, const XSQLDA* out)
{
    return forward(&db::Entries::isc_dsql_execute2, s, t, st, dialect, in, out);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* t,
    unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, const XSQLDA* in)
{
    return forward(&db::Entries::isc_dsql_execute_immediate, s, db, t, length, sql, dialect, in);
}

// The result goes back unchanged, which matters because it is more than success or failure: 0 is a
// row and 100 the end of the rows. Without the library the code is neither, so a fetch loop does
// not take it for an empty result.
ISC_STATUS ISC_EXPORT isc_dsql_fetch(
    ISC_STATUS* s, isc_stmt_handle* st, unsigned short dialect, const XSQLDA* out)
{
    return forward(&db::Entries::isc_dsql_fetch, s, st, dialect, out);
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(
    ISC_STATUS* s, isc_stmt_handle* st, unsigned short option)
{
    return forward(&db::Entries::isc_dsql_free_statement, s, st, option);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* st,
    unsigned short length, const ISC_SCHAR* sql, unsigned short dialect, XSQLDA* out)
{
    return forward(&db::Entries::isc_dsql_prepare, s, t, st, length, sql, dialect, out);
}

ISC_STATUS ISC_EXPORT isc_dsql_sql_info(ISC_STATUS* s, isc_stmt_handle* st, short itemsLength,
    const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer)
{
    return forward(
        &db::Entries::isc_dsql_sql_info, s, st, itemsLength, items, bufferLength, buffer);
}

// Besides success the client may answer isc_segment, when a segment is longer than the buffer, or
// isc_segstr_eof at the end of the blob; both reach the caller as they are.
ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* s, isc_blob_handle* blob, unsigned short* got,
    unsigned short size, ISC_SCHAR* buffer)
{
    return forward(&db::Entries::isc_get_segment, s, blob, got, size, buffer);
}

// The parameter block has unsigned types here, unlike in isc_create_blob2. Each definition has to
// repeat the header's signature exactly, or it conflicts with the declaration.
ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* s, isc_db_handle* db, isc_tr_handle* t,
    isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT bpbLength, const ISC_UCHAR* bpb)
{
    return forward(&db::Entries::isc_open_blob2, s, db, t, blob, id, bpbLength, bpb);
}

// The length has 16 bits, so one call writes at most 65535 bytes; longer data has to come in
// several segments.
ISC_STATUS ISC_EXPORT isc_put_segment(
    ISC_STATUS* s, isc_blob_handle* blob, unsigned short length, const ISC_SCHAR* buffer)
{
    return forward(&db::Entries::isc_put_segment, s, blob, length, buffer);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* s, isc_tr_handle* t)
{
    return forward(&db::Entries::isc_rollback_transaction, s, t);
}

ISC_STATUS ISC_EXPORT isc_start_multiple(ISC_STATUS* s, isc_tr_handle* t, short count, void* teb)
{
    return forward(&db::Entries::isc_start_multiple, s, t, count, teb);
}

// Reads the integers of info buffers the library itself filled, so it is
// only called once the library is there.
ISC_LONG ISC_EXPORT isc_vax_integer(const ISC_SCHAR* bytes, short length)
{
    // The bytes are read lowest first, whatever the machine's own order: 0x10 0x27 with length 2
    // is 0x2710, or 10000.
    const db::ClientLibrary& client = db::library();
    return client.loaded() ? client.entries().isc_vax_integer(bytes, length) : 0;
}

} // extern "C"

#endif
