// The message log: the three newest lines for the player, newest first. A
// line that scrolls out is gone; there is no other history.
#include "render/messageLog.h"
#include "shell/shell.h"

#include <cstring>

void pushMessage(const char* text)
{
    const size_t room = sizeof game.messageLines[0] - 1;   // 99 characters
    std::memcpy(game.messageLines[2], game.messageLines[1], sizeof game.messageLines[2]);
    std::memcpy(game.messageLines[1], game.messageLines[0], sizeof game.messageLines[1]);
    // A longer text is cut to the 99 characters a line holds.
    size_t length = strnlen(text, room);
    std::memcpy(game.messageLines[0], text, length);
    game.messageLines[0][length] = '\0';
}
