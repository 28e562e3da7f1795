// What the game costs while the player stands still: the CPU the real game
// program uses over a few seconds of nothing happening, and the frames it
// draws meanwhile, in its own 640 x 480 window (no options: frames one after
// another) and with the fitted picture (--scale: frames only when something
// changes). Then the CPU of one fitted frame, with frames asked for one after
// another by exposing the window. Goal of the fitted mode: under a quarter
// of one core with Mesa's software rendering.
//
// Run under Xvfb from the repository folder (./bench does), where textures/
// and mymap.map are; the game only reads them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int settleMs = 2000;   // start-up and its catch-up of the clock
const int idleMs = 5000;

long nowMs()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// CPU seconds the process has used, all its threads (the software renderer's
// included).
double cpuSeconds(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char text[2048] = "";
    size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // Fields after the command's name in parentheses: state is 3, utime 14,
    // stime 15.
    const char* after = std::strrchr(text, ')');
    if (!after)
        return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

long framesIn(const std::string& file)
{
    FILE* in = std::fopen(file.c_str(), "r");
    long frames = 0;
    if (in) {
        if (std::fscanf(in, "%ld", &frames) != 1)
            frames = 0;
        std::fclose(in);
    }
    return frames;
}

// The game's window: the one that names the process.
Window findWindow(Display* display, Window parent, pid_t pid)
{
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int k = 0; k < count && !found; ++k) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[k], XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
            data && items == 1 && (pid_t) * (unsigned long*)data == pid)
            found = children[k];
        if (data)
            XFree(data);
        if (!found)
            found = findWindow(display, children[k], pid);
    }
    if (children)
        XFree(children);
    return found;
}

void measure(const char* name, const std::vector<std::string>& options, bool demand)
{
    std::string frameFile = "/tmp/vale6-idle-frames-" + std::to_string(getpid());
    std::remove(frameFile.c_str());
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VALE6_FRAME_FILE", frameFile.c_str(), 1);
        setenv("LD_PRELOAD", VALE6_FRAME_COUNTER, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv = {const_cast<char*>(VALE6_GAME_PATH)};
        for (const std::string& option : options)
            argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(nullptr);
        execv(VALE6_GAME_PATH, argv.data());
        _exit(127);
    }
    long deadline = nowMs() + 15000;
    while (framesIn(frameFile) < 1 && nowMs() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));

    double cpu0 = cpuSeconds(pid);
    long frames0 = framesIn(frameFile), t0 = nowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    double cpu = cpuSeconds(pid) - cpu0;
    long frames = framesIn(frameFile) - frames0;
    double seconds = (nowMs() - t0) / 1000.0;
    std::printf("%-34s idle: %5.1f %% of one core, %6.1f frames/s", name, 100.0 * cpu / seconds, frames / seconds);
    if (frames > 0)
        std::printf(", %.2f ms of CPU a frame", 1000.0 * cpu / frames);
    std::printf("\n");

    if (demand) {
        // Frames one after another, each asked for once the last is shown.
        Display* display = XOpenDisplay(nullptr);
        Window window = display ? findWindow(display, DefaultRootWindow(display), pid) : 0;
        if (window) {
            const int wanted = 120;
            double before = cpuSeconds(pid);
            long start = framesIn(frameFile), end = nowMs() + 30000;
            while (framesIn(frameFile) < start + wanted && nowMs() < end) {
                long next = framesIn(frameFile) + 1;
                XClearArea(display, window, 0, 0, 0, 0, True);
                XFlush(display);
                while (framesIn(frameFile) < next && nowMs() < end)
                    std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            long drawn = framesIn(frameFile) - start;
            if (drawn > 0)
                std::printf("%-34s each frame asked for: %.2f ms of CPU a frame\n", name,
                            1000.0 * (cpuSeconds(pid) - before) / drawn);
        }
        if (display)
            XCloseDisplay(display);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    std::remove(frameFile.c_str());
}

}   // namespace

int main()
{
    measure("the game's own window (no options)", {}, false);
    measure("--scale 1 (640 x 480)", {"--scale", "1"}, true);
    measure("--scale 2 (1280 x 960)", {"--scale", "2"}, true);
    measure("--scale 3 (1920 x 1440)", {"--scale", "3"}, true);
    return 0;
}
