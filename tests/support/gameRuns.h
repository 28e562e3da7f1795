// Whole runs of the real programs for the end-to-end tests of bad and odd
// files: start, look at one frame, act, quit with 'q', and what to expect of
// a run that went in order.
#pragma once

#include "gameProcess.h"

#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <string>
#include <vector>

const uint32_t CLEAR_COLOUR = 0x80FF80;
const uint32_t WHITE = 0xFFFFFF;
const int MAP_BYTES = 1000000;

// Two window colours within slack of each other in every channel.
bool near(uint32_t a, uint32_t b, int slack = 3);

struct GameRun {
    bool windowCame = false;
    int status = -1;
    std::string output;
    uint32_t statusPanel = 0;   // a blank spot of the status panel
    uint32_t worldCell = 0;     // a map cell left of the player
    uint32_t playerCell = 0;    // the middle of the player's cell
};

// Starts program in folder, captures a drawn frame, lets `play` act, and
// quits with 'q'.
GameRun runAndQuit(const char* program, const std::string& folder,
                   const std::function<void(GameProcess&)>& play = nullptr);

// How often part occurs in text.
int countOf(const std::string& text, const std::string& part);

// Window up, a frame with the world and the panels on it, and an orderly end.
void expectOrderlyRun(const GameRun& run);

// Waits for child processes, each the leader of a process group of its own,
// to end, up to timeoutMs for all of them. Returns each one's exit status:
// 128 for one that a signal ended, -1 for one still running at the
// deadline, which is then killed with its whole group.
std::vector<int> waitForProcesses(const std::vector<pid_t>& pids, int timeoutMs);

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> filesIn(const std::string& folder);

// 'S' in the editor, then 'q'. The not-saved line with the reason must reach
// the console while the editor still runs, the old map must be byte for byte
// what it was (oldMap; not looked at when empty), and no half written file
// may be left behind. Returns the run, for a look at its first frame.
GameRun expectSaveRefused(const std::string& folder, const std::vector<uint8_t>& oldMap, const char* reason);
