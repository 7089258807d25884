#pragma once

#include "platform/error.h"

namespace window {

// The log cannot take another line.
class LogFullError : public platform::Error {
public:
    LogFullError() : platform::Error(QStringLiteral("Unable to insert a line")) {}
};

}  // namespace window
