/*
 * Works out where a save dialog opens and which name it proposes, runs it, and keeps the confirmed
 * name and type. exec prepares the folder and clears the type before it calls the chooser, which
 * can read and change the same object; csvChosen then judges what the chooser left there. The
 * folder reaches the user's settings only through rememberFolder, where a later startFolder finds
 * it.
 */
#include "window/save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace window {

namespace {

const QString kLastFolderKey = QStringLiteral("SaveLog/Folder");

// The user's own settings of the program (the registry on Windows, a file
// under the configuration folder elsewhere).
QSettings userSettings()
{
    return QSettings(QStringLiteral("Tovek"), QStringLiteral("Datumkontroll"));
}

}  // namespace

QString SaveFileDialog::startFolder() const
{
    const QString candidates[] = {
        fileName.isEmpty() ? QString() : QFileInfo(fileName).absolutePath(),
        userSettings().value(kLastFolderKey).toString(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    // The first candidate that is an existing folder wins; a path that names a plain file is
    // passed over too.
    for (const QString &candidate : candidates) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir())
            return QDir::toNativeSeparators(candidate);
    }
    return QDir::toNativeSeparators(QDir::homePath());
}

QString SaveFileDialog::proposal() const
{
    if (proposedName.isEmpty())
        return fileName;
    // The folder is empty until exec has set it, so a proposal asked for earlier works out the
    // start folder itself.
    return QDir::toNativeSeparators(QDir(folder.isEmpty() ? startFolder() : folder).filePath(proposedName));
}

void SaveFileDialog::rememberFolder() const
{
    if (fileName.isEmpty())
        return;
    userSettings().setValue(kLastFolderKey, QDir::toNativeSeparators(QFileInfo(fileName).absolutePath()));
}

bool SaveFileDialog::exec(QWidget *parent)
{
    // A type left from an earlier showing would otherwise outrank the name's ending in csvChosen.
    selectedFilter.clear();
    folder = startFolder();
    const QString chosen = chooser ? chooser(parent, *this) : showFileDialog(parent, *this);
    // After a cancel fileName still holds the name confirmed before, though the folder and the
    // type have already been reset.
    if (chosen.isEmpty())
        return false;
    fileName = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
    return true;
}

bool SaveFileDialog::csvChosen() const
{
    // The type outranks the name: "a.csv" confirmed with the text type chosen is not the CSV.
    if (!selectedFilter.isEmpty())
        return selectedFilter == csvFilter;
    return fileName.endsWith(u'.' + csvSuffix, Qt::CaseInsensitive);
}

QString SaveFileDialog::showFileDialog(QWidget *parent, SaveFileDialog &settings)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    // Qt names only its own dialog; the system's (Windows') would have no title.
    dialog.setWindowTitle(QFileDialog::tr("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({settings.filter, settings.csvFilter});
    // Holds until the user selects a type, when the handler below replaces it.
    dialog.setDefaultSuffix(settings.defaultSuffix);
    // The suffix follows the type chosen.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &settings](const QString &filter) {
        dialog.setDefaultSuffix(filter == settings.csvFilter ? settings.csvSuffix : settings.defaultSuffix);
    });
    // Picking an existing file replaces it without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setDirectory(settings.folder);
    const QString proposal = settings.proposal();
    if (!proposal.isEmpty())
        dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Reached only once the user has accepted, so a cancelled dialog leaves the type as exec
    // cleared it.
    settings.selectedFilter = dialog.selectedNameFilter();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

}  // namespace window
