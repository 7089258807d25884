#include "window/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace window {

bool SaveFileDialog::exec(QWidget *parent)
{
    selectedFilter.clear();
    const QString chosen = chooser ? chooser(parent, *this) : showFileDialog(parent, *this);
    if (chosen.isEmpty())
        return false;
    fileName = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    return true;
}

bool SaveFileDialog::csvChosen() const
{
    if (!selectedFilter.isEmpty())
        return selectedFilter == csvFilter;
    return fileName.endsWith(u'.' + csvSuffix, Qt::CaseInsensitive);
}

QString SaveFileDialog::showFileDialog(QWidget *parent, SaveFileDialog &settings)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({settings.filter, settings.csvFilter});
    dialog.setDefaultSuffix(settings.defaultSuffix);
    // The suffix follows the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &settings](const QString &filter) {
        dialog.setDefaultSuffix(filter == settings.csvFilter ? settings.csvSuffix : settings.defaultSuffix);
    });
    // Picking an existing file replaces it without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::WindowModal);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    settings.selectedFilter = dialog.selectedNameFilter();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

}  // namespace window
