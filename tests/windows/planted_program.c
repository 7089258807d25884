/* A program that someone put in the place of another, in a folder where
 * ordinary users may change files: when anything runs it, it leaves a mark
 * beside itself (its own path with ".ran" added) and ends with 0, as the
 * program it replaced would.
 *
 *   planted_program.exe [ANY...] */
#include <windows.h>
#include <stdio.h>

int wmain(void)
{
    wchar_t path[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    FILE *mark;
    if (length == 0 || length >= MAX_PATH)
        return 1;
    wcscat(path, L".ran");
    mark = _wfopen(path, L"w");
    if (!mark)
        return 1;
    fputs("run\n", mark);
    fclose(mark);
    return 0;
}
