#include "app/folder_mutex.h"
#include "app/program_main.h"

// The entry that datumkontroll.exe and datumkontroll.com look up once they
// have loaded this library from the program's own folder.
extern "C" __declspec(dllexport) int datumkontrollMain(int argc, char *argv[])
{
    app::holdFolderMutex();
    return app::programMain(argc, argv);
}
