/* A library that is never beside the one that needs it. */
__declspec(dllexport) int missingDependencyValue(void)
{
    return 42;
}
