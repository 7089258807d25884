/* The 32-bit floating-point guard of the client (common/classes/FpeControl.h)
 * sets the x87 exception mask through __control87_2, which the Visual C++
 * run time has and MinGW's msvcrt import library lacks. Only the x87 half is
 * asked for there (the SSE pointer is always null), which _control87 does. */
#include <float.h>

int __cdecl __control87_2(unsigned int value, unsigned int mask, unsigned int *x87, unsigned int *sse)
{
    const unsigned int word = _control87(value, mask);
    if (x87)
        *x87 = word;
    /* The SSE control word is not handled: say so, as a failed call. */
    return sse == 0;
}
