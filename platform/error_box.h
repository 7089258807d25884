#pragma once

#include <QString>

class QWidget;

namespace platform {

// Object names of the open boxes, for code (and tests) that look for them.
inline constexpr char kErrorBoxObjectName[] = "platformErrorBox";
inline constexpr char kMessageBoxObjectName[] = "platformMessageBox";

// Modal error box with an OK button, captioned with the application title
// (platform/application_title.h); the message gets its closing period
// (platform/error.h).
void showErrorBox(QWidget *parent, const QString &message);

// Modal information box with an OK button, captioned with the application title.
void showMessage(QWidget *parent, const QString &message);

}  // namespace platform
