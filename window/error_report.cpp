/*
 * Turns the exception being handled into text and shows it in an error box.
 */
#include "window/error_report.h"

#include "platform/error.h"
#include "platform/error_box.h"

namespace window {

void showCurrentException(QWidget *parent)
{
    platform::showErrorBox(parent, platform::currentExceptionText());
}

}  // namespace window
