/*
 * Copies whole blobs between memory and the server, segment by segment, inside the caller's
 * transaction. Both functions hold the blob in a BlobHandle, whose destructor releases it when an
 * error is thrown midway, and end with an explicit close, so that a refusal there is raised too.
 */
#include "db/client/Blob.h"

#include "db/Error.h"
#include "db/client/Status.h"

#include <algorithm>
#include <array>

namespace db::detail {
namespace {

// Segments of at most 32 KiB, well inside the 64 KiB the protocol allows.
constexpr std::size_t segmentSize = 32 * 1024;

// An open blob; closed, or cancelled when it was being written and the
// writing failed, when it goes.
class BlobHandle {
public:
    enum class Mode { Read, Write };
    explicit BlobHandle(Mode mode)
        : mode_(mode)
    {
    }
    ~BlobHandle()
    {
        // Zero means never opened, or already ended by close.
        if (handle_ == 0)
            return;
        ISC_STATUS_ARRAY status {};
        if (mode_ == Mode::Write)
            isc_cancel_blob(status, &handle_);
        else
            isc_close_blob(status, &handle_);
    }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    isc_blob_handle* get() { return &handle_; }

    // Ends the blob, raising the server's error if it refuses.
    void close()
    {
        ISC_STATUS_ARRAY status {};
        isc_close_blob(status, &handle_);
        // Checked before the handle is zeroed: if the close is refused, the destructor still has a
        // handle to release.
        check(status);
        handle_ = 0;
    }

private:
    Mode mode_;
    isc_blob_handle handle_ = 0;
};

} // namespace

void appendBlobContents(const BlobContext& context, const ISC_QUAD& id, std::vector<char>& to)
{
    BlobHandle blob(BlobHandle::Mode::Read);
    ISC_STATUS_ARRAY status {};
    ISC_QUAD blobId = id;
    isc_open_blob2(status, context.database, context.transaction, blob.get(), &blobId, 0, nullptr);
    check(status);
    std::array<char, segmentSize> segment {};
    for (;;) {
        unsigned short length = 0;
        const ISC_STATUS result = isc_get_segment(status, blob.get(), &length,
            static_cast<unsigned short>(segment.size()), segment.data());
        if (result == isc_segstr_eof)
            break;
        // isc_segment is no error: the segment was longer than the buffer and its rest comes with
        // the next call. A segment of 40000 bytes arrives as 32768 and then 7232.
        if (result != 0 && result != isc_segment)
            check(status);
        to.insert(to.end(), segment.data(), segment.data() + length);
    }
    blob.close();
}

ISC_QUAD createBlob(const BlobContext& context, QByteArrayView contents)
{
    BlobHandle blob(BlobHandle::Mode::Write);
    ISC_STATUS_ARRAY status {};
    ISC_QUAD id {};
    isc_create_blob2(status, context.database, context.transaction, blob.get(), &id, 0, nullptr);
    check(status);
    // 70000 bytes go out as 32768, 32768 and 4464. Empty contents skip the loop and give an empty
    // blob.
    for (qsizetype at = 0; at < contents.size();) {
        const auto length
            = static_cast<unsigned short>(std::min<qsizetype>(contents.size() - at, segmentSize));
        isc_put_segment(status, blob.get(), length, contents.data() + at);
        check(status);
        at += length;
    }
    // Without this the destructor would cancel the blob, and the id returned would name nothing.
    blob.close();
    return id;
}

} // namespace db::detail
