#pragma once

class QWidget;

namespace window {

// The program's default error handler: shows the exception being handled in
// an error box captioned with the application title, a period added by the
// usual rule. Call only inside a catch block.
void showCurrentException(QWidget *parent);

// Runs an event handler; an exception that leaves it goes to the default
// error handler, so none travels through the toolkit's own code.
template <typename Handler>
void runHandler(QWidget *parent, Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        showCurrentException(parent);
    }
}

}  // namespace window
