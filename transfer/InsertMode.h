#pragma once

namespace transfer {

// How a step's rows go to the server: in blocks (db::InsertBatch) or one
// INSERT per row; and in blocks, whether a full block executes on a thread
// of its own while the next block's rows are read, converted and laid out.
struct InsertMode {
    bool batching = true;
    bool overlapped = true;
};

} // namespace transfer
