/*
 * Prints the entry point path in brackets, so an empty one shows.
 */
#include <cstdio>

#include "pal.h"

int main()
{
    std::printf("[%s]\n", pal::get_entry_point_exe().c_str());
    return 0;
}
