#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace window {

// The settings of the save dialog and the name the user confirmed last; the
// dialog itself is made each time it is shown.
class SaveFileDialog {
public:
    QString fileName;  // proposed when shown; the confirmed full name afterwards
    QString filter = QStringLiteral("Textfiler (*.txt)");
    QString defaultSuffix = QStringLiteral("txt");

    // Shows the dialog; returns the chosen full name, or the empty text when
    // the user cancelled. Replaceable, so tests can answer in its place.
    using Chooser = std::function<QString(QWidget *parent, const SaveFileDialog &dialog)>;
    Chooser chooser = &SaveFileDialog::showFileDialog;

    // True when the user confirmed a name, which is then in fileName.
    bool exec(QWidget *parent);

    // The system's save dialog, modal to parent: one filter, the default
    // suffix added to a name typed without one, no question when the file
    // exists.
    static QString showFileDialog(QWidget *parent, const SaveFileDialog &dialog);
};

}  // namespace window
