#include "transfer/StopRequest.h"

namespace transfer {

namespace {
// Made before any code runs: a signal handler may ask for it at any time.
constinit StopRequest processRequest;
} // namespace

StopRequest& processStopRequest() noexcept
{
    return processRequest;
}

RunStopped::RunStopped()
    : std::runtime_error(stopMessage.toStdString())
{
}

} // namespace transfer
