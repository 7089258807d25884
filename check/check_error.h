#pragma once

#include "platform/error.h"

namespace check {

// An error of the check's own, not of the database.
class CheckError : public platform::Error {
public:
    using platform::Error::Error;
};

}  // namespace check
