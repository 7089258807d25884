#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace window {

// The settings of the save dialog and the name the user confirmed last; the
// dialog itself is made each time it is shown.
class SaveFileDialog {
public:
    QString fileName;  // proposed when shown; the confirmed full name afterwards
    // When not empty, the name proposed instead of fileName's, in the folder
    // the dialog opens in.
    QString proposedName;
    // The folder the dialog opens in; exec sets it (see startFolder).
    QString folder;
    // The file types: the log as text, or the findings as the command line's CSV.
    QString filter = QStringLiteral("Textfiler (*.txt)");
    QString csvFilter = QStringLiteral("CSV-filer (*.csv)");
    QString defaultSuffix = QStringLiteral("txt");
    QString csvSuffix = QStringLiteral("csv");
    // The type the user chose; empty when whoever answered did not say
    // (then a name ending in ".csv" chooses the CSV).
    QString selectedFilter;

    // Shows the dialog; returns the chosen full name, or the empty text when
    // the user cancelled, and may set selectedFilter. Replaceable, so tests
    // can answer in its place.
    using Chooser = std::function<QString(QWidget *parent, SaveFileDialog &dialog)>;
    Chooser chooser = &SaveFileDialog::showFileDialog;

    // True when the user confirmed a name, which is then in fileName.
    bool exec(QWidget *parent);
    // Whether the confirmed choice is the CSV.
    bool csvChosen() const;

    // The full name the dialog proposes: proposedName in the start folder,
    // else fileName.
    QString proposal() const;
    // Where the dialog opens, never the working folder (which the suite's
    // shortcut makes the program's folder, where a user may not write): the
    // folder of the proposed name; else the folder saved to last, in this
    // run or an earlier one; else the user's Documents folder (the home
    // folder where there is none). A folder that no longer exists is passed over.
    QString startFolder() const;
    // Keeps the folder of fileName as the one saved to last, for this run
    // and the next ones; called once the file is written.
    void rememberFolder() const;

    // The system's save dialog, modal to parent: the two file types, the
    // chosen type's suffix added to a name typed without one, no question
    // when the file exists.
    static QString showFileDialog(QWidget *parent, SaveFileDialog &dialog);
};

}  // namespace window
