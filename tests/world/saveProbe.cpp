// saves an empty map to the file named on the command line, for the test
// that watches the system calls of a save. Exit status 0 when it was saved.
#include "world/world.h"

extern const int buildEditMode = 0;

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    newMap();
    return saveMap(argv[1]) ? 0 : 1;
}
