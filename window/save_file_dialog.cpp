#include "window/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace window {

bool SaveFileDialog::exec(QWidget *parent)
{
    const QString chosen = chooser ? chooser(parent, *this) : showFileDialog(parent, *this);
    if (chosen.isEmpty())
        return false;
    fileName = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    return true;
}

QString SaveFileDialog::showFileDialog(QWidget *parent, const SaveFileDialog &settings)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(settings.filter);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    // Picking an existing file replaces it without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::WindowModal);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

}  // namespace window
