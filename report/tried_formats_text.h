#pragma once

#include <QString>

namespace report {

// A short date and a long time format a run was made with in place of the
// user's, as the user typed them.
struct TriedFormats {
    QString shortDate;
    QString longTime;
};

// For the band while such a log is shown: "Med andra format än dina:
// "yyyy-MM-dd" och "HH:mm:ss"".
QString triedFormatsText(const TriedFormats &formats);

// The name "Spara logg" proposes for such a log, without a folder:
// "datumkontroll med yyyy-MM-dd och HH.mm.ss.txt". What a file name cannot
// hold on Windows (\ / : * ? " < > | and control characters) becomes "."
// (the usual time separator in file names) for ":", else "-".
QString triedFormatsFileName(const TriedFormats &formats);

// After the system has announced a change of the regional settings:
// "Regionsinställningarna har ändrats: kör igen för att se datumen med de nya formaten."
QString regionalSettingsChangedText();

}  // namespace report
