/*
 * Entry point that hands the arguments to runZavora().
 */
#include "startup.h"

int main(int argc, char **argv)
{
    return runZavora(argc, argv);
}
