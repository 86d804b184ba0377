/*
 * Hands the program's arguments to the editor's startup and returns its exit code.
 */
#include "shell/startup.h"

int main(int argc, char *argv[])
{
    return shell::runEditor(argc, argv);
}
