#pragma once

#include <QString>

class QWidget;

namespace platform {

// Object names of the open boxes, for code (and tests) that look for them.
inline constexpr char ErrorBoxObjectName[] = "platformErrorBox";
inline constexpr char MessageBoxObjectName[] = "platformMessageBox";

// Adds a period when the message's last character has a code above that of
// the period (a letter or digit, not a period, blank or line break).
QString withClosingPeriod(const QString &message);

// Modal error box with an OK button, captioned with the application title
// (platform/application_title.h).
void showErrorBox(QWidget *parent, const QString &message);

// Modal information box with an OK button, captioned with the application title.
void showMessage(QWidget *parent, const QString &message);

}  // namespace platform
