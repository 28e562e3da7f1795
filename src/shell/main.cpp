// Entry point of vale6 and vale6-editor. The two programs differ only in the
// build setting below; everything else lives in the core library.
#include "shell/shell.h"

#ifndef VALE6_EDIT_MODE
#define VALE6_EDIT_MODE 0
#endif

extern const int buildEditMode = VALE6_EDIT_MODE;

int main(int argc, char** argv)
{
    return runGame(argc, argv);
}
