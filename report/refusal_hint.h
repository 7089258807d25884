#pragma once

#include "db/refusal.h"

#include <QString>

namespace report {

// Where a front end's settings come from, for the hint that says which of
// them to check.
struct SettingsOrigin {
    // The settings file as the hint names it.
    QString settingsFile = QStringLiteral("tovek.ini");
    // The database was named by --database, not by DatabaseName.
    bool databaseOption = false;
    // The password may also come from the environment variable ISC_PASSWORD.
    bool passwordFromEnvironment = false;
};

// What to check after the client refused the attach, as a sentence that
// follows the client's own text; empty for every other failure.
QString refusalHint(db::Refusal refusal, const SettingsOrigin &origin);

}  // namespace report
