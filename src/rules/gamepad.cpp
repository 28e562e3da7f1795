// A gamepad stands for keys: the stick for the arrow keys, held and repeated
// as the keyboard repeats a held key, button 0 for Enter, and a combination
// held for a second for 'q'. The keys take the keyboard's own way, so the
// rules cannot tell a pad from a keyboard.
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"

enum { KEY_ENTER = 13 };

// The arrow key the stick is pushed towards, 0 for none. The axis pushed
// further wins, so a stick held on a diagonal walks one way, not both.
static int stickKey(int x, int y)
{
    int across = x < 0 ? -x : x, down = y < 0 ? -y : y;
    if (across >= down && across > PAD_AXIS_PUSHED)
        return x < 0 ? KEY_LEFT : KEY_RIGHT;
    if (down > across && down > PAD_AXIS_PUSHED)
        return y < 0 ? KEY_UP : KEY_DOWN;
    return 0;
}

// Whether the elapsed time has reached `due`, across the reading's wrap.
static int reached(int now, int due)
{
    return (int)((unsigned)now - (unsigned)due) >= 0;
}

int readGamepad(unsigned int buttons, int x, int y)
{
    const int now = platform.elapsedMs();
    const unsigned int pressed = buttons & ~game.padButtons;
    game.padButtons = buttons;
    int handed = 0;

    // A held arrow: the first step at once, repeats after a pause. Death and
    // victory withdraw the keyboard's arrows; the pad's end with them.
    int key = game.gameOver ? 0 : stickKey(x, y);
    if (key != game.padKey) {
        game.padKey = key;
        if (key) {
            onSpecialKey(key, 0, 0);
            handed = 1;
            game.padRepeatMs = (int)((unsigned)now + PAD_REPEAT_DELAY_MS);
        }
    } else if (key && reached(now, game.padRepeatMs)) {
        onSpecialKey(key, 0, 0);
        handed = 1;
        game.padRepeatMs = (int)((unsigned)now + PAD_REPEAT_MS);
    }

    if (pressed & (1u << PAD_ENTER_BUTTON)) {
        onKey(KEY_ENTER, 0, 0);
        handed = 1;
    }

    // Quitting is never one press away: both buttons, held for a second.
    if ((buttons & PAD_QUIT_BUTTONS) != PAD_QUIT_BUTTONS) {
        game.padQuitSinceMs = -1;
    } else if (game.padQuitSinceMs < 0) {
        game.padQuitSinceMs = now < 0 ? 0 : now;
    } else if (reached(now, (int)((unsigned)game.padQuitSinceMs + PAD_QUIT_HOLD_MS))) {
        onKey('q', 0, 0);   // exit(0), with the exit clean-up
    }
    return handed;
}
