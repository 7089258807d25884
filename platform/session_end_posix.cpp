#include "platform/session_end.h"

// A desktop session here ends its programs with SIGTERM, which the
// termination signals take; nothing asks first, and nothing shows a reason.
namespace platform {

void onSessionEnd(std::function<int()>) {}

SessionEndBlock::SessionEndBlock(const QString &) {}

SessionEndBlock::~SessionEndBlock() = default;

}  // namespace platform
