// The signals that ask a program to end: SIGTERM (a desktop logging out, a
// service manager), SIGINT (Ctrl-C in the terminal) and SIGHUP (the terminal
// closed). The game ends on them in order, as when its window is closed: the
// handler only notes the request, and the next frame calls exit, which runs
// the clean-up. A save under way is a plain function call on the one thread,
// so it finishes before the frame that ends the game.
#include "shell/shell.h"

#include <csignal>
#include <cstdlib>
#include <signal.h>

static volatile std::sig_atomic_t endRequested = 0;

static void noteEndRequest(int)
{
    endRequested = 1;
}

void catchEndSignals()
{
    struct sigaction action = {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: the libraries' own reads and writes carry on undisturbed.
    // SA_RESETHAND: a second signal of a kind ends the program at once, for
    // a game that would hang before its next frame.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    static const int endSignals[] = {SIGTERM, SIGINT, SIGHUP};
    for (int signal : endSignals)
        sigaction(signal, &action, nullptr);
}

void endOnRequest()
{
    if (endRequested)
        std::exit(0);
}
