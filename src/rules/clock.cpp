// The game clock: one game minute for every real second, fed by the elapsed
// time of every frame. At most one minute is added per frame; a larger surplus
// waits in the accumulator and is worked off one minute a frame.
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"

void advanceClock()
{
    game.previousTickMs = game.lastTickMs;
    game.lastTickMs = platform.elapsedMs();
    // The reading wraps after 24.8 days; the difference taken in unsigned
    // arithmetic stays the true, small number of milliseconds across the wrap.
    int elapsed = (int)((unsigned)game.lastTickMs - (unsigned)game.previousTickMs);
    game.secondAccumulator = (float)(game.secondAccumulator + elapsed * 0.001);
    if (game.secondAccumulator < 1.0f)
        return;

    game.minute += 1;
    game.secondAccumulator = (float)(game.secondAccumulator - 1.0);
    if (game.minute < 60)
        return;
    game.minute -= 60;
    game.hour += 1;
    if (game.hour < 24)
        return;
    game.hour -= 24;
    game.day += 1;
}

int nextMinuteDueMs()
{
    if (game.secondAccumulator >= 1.0f)
        return game.lastTickMs;
    // The first whole millisecond that the frame's own sum, stored in single
    // precision, lifts to 1.0: near the estimate, checked by that same sum.
    int wait = (int)((1.0 - game.secondAccumulator) * 1000.0);
    while (wait > 0 && (float)(game.secondAccumulator + (wait - 1) * 0.001) >= 1.0f)
        --wait;
    while ((float)(game.secondAccumulator + wait * 0.001) < 1.0f)
        ++wait;
    return (int)((unsigned)game.lastTickMs + (unsigned)wait);
}
