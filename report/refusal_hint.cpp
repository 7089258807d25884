/*
 * Turns the reason for a refused attach into one Swedish sentence on what to check. The sentence
 * names the place that the setting in force came from.
 */
#include "report/refusal_hint.h"

namespace report {

namespace {

// "DatabaseName under [COMMON] i tovek.ini", or the option that named it.
QString databaseSetting(const SettingsOrigin &origin)
{
    // With the option given, DatabaseName in the file was not the name used, so pointing at the
    // file would mislead.
    if (origin.databaseOption)
        return QStringLiteral("--database");
    return QStringLiteral("DatabaseName under [COMMON] i %1").arg(origin.settingsFile);
}

}  // namespace

QString refusalHint(db::Refusal refusal, const SettingsOrigin &origin)
{
    // None breaks out to the empty string at the end, and the other cases return from within.
    // There is no default, so a compiler that warns about unhandled enum values can point out a
    // new one.
    switch (refusal) {
    case db::Refusal::None: break;
    case db::Refusal::LoginRefused: {
        // The section of the file is named either way; the environment variable is added after it
        // where it may also have given the password.
        const QString inFile = QStringLiteral("under [PASSWORD] i %1").arg(origin.settingsFile);
        return QStringLiteral("Databasen godtog inte inloggningen: kontrollera lösenordet för SYSDBA %1.")
            .arg(origin.passwordFromEnvironment ? inFile + QStringLiteral(" eller i miljövariabeln ISC_PASSWORD")
                                                : inFile);
    }
    case db::Refusal::FileNotOpened:
        return QStringLiteral("Databasfilen kunde inte öppnas: kontrollera sökvägen i %1.")
            .arg(databaseSetting(origin));
    case db::Refusal::ServerNotReached:
        return QStringLiteral(
                   "Databasservern svarade inte: kontrollera serverns adress i %1 (server:sökväg eller "
                   "server/port:sökväg) och att servern är igång.")
            .arg(databaseSetting(origin));
    case db::Refusal::FileInUse:
        return QStringLiteral(
            "Databasfilen är öppen i ett annat program, som läser den med en databasmotor av sin egen (till "
            "exempel ett annat av Tovek-programmen): stäng det programmet och försök igen.");
    }
    return {};
}

}  // namespace report
