/*
 * Hands the arguments to app::programMain() and returns its exit status.
 */
#include "app/program_main.h"

int main(int argc, char *argv[])
{
    return app::programMain(argc, argv);
}
