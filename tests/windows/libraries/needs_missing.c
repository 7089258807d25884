/* A library that exists but cannot load: the library it imports from is
   not to be found, as when a client's run-time library is missing. */
__declspec(dllimport) int missingDependencyValue(void);

__declspec(dllexport) int needsMissingValue(void)
{
    return missingDependencyValue();
}
