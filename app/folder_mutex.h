#pragma once

namespace app {

// Marks, for as long as the process lives, that the program runs from its
// folder (the suite's): a mutex in the system's global namespace named after
// that folder, which the installer and the uninstaller of the folder look
// for, in whichever session they run, before they change the program's
// files. Windows only.
void holdFolderMutex();

}  // namespace app
