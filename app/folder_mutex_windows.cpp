#include "app/folder_mutex.h"

#include "platform/os.h"

#include <QDir>
#include <QString>

#include <windows.h>

#include <sddl.h>

#include <vector>

namespace app {

namespace {

// "Global\Datumkontroll " and the folder's long path in capitals, with "/"
// for "\" (a kernel object's name holds no "\" after its namespace), ending
// in one only for a drive's root ("D:/"), as Windows writes folders: one name
// however the folder was typed. The installer forms the same name
// (packaging/windows/installer.nsi, FolderMutexName).
std::wstring folderMutexName()
{
    QString folder = QDir::toNativeSeparators(platform::executableFolder());
    if (!folder.endsWith(QStringLiteral(":\\")))
        folder.chop(1);
    std::vector<wchar_t> buffer(size_t(folder.size()) + MAX_PATH);
    const DWORD length =
        GetLongPathNameW(reinterpret_cast<const wchar_t *>(folder.utf16()), buffer.data(), DWORD(buffer.size()));
    if (length > 0 && length < buffer.size())
        folder = QString::fromWCharArray(buffer.data(), int(length));
    std::wstring name = folder.replace(u'\\', u'/').toStdWString();
    CharUpperBuffW(name.data(), DWORD(name.size()));
    return L"Global\\Datumkontroll " + name;
}

}  // namespace

void holdFolderMutex()
{
    // Everyone may open it to wait on it, which is all that a later copy of
    // another user (on a terminal server) needs to hold it too: under its
    // creator's default rights that copy would hold nothing, and the mark
    // would go with the first copy while the other still runs.
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), nullptr, FALSE};
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100000;;;WD)",
                                                         SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr);
    // Never closed: the system closes it when the process ends, however it ends.
    CreateMutexExW(&attributes, folderMutexName().c_str(), 0, SYNCHRONIZE);
    LocalFree(attributes.lpSecurityDescriptor);
}

}  // namespace app
