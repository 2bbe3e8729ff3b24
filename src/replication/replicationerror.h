#pragma once

#include "book/errors.h"

namespace Replication {

// A refusal or failure of the replication service, with the message the user reads.
class ReplicationError : public ZavoraError
{
public:
    using ZavoraError::ZavoraError;
};

} // namespace Replication
