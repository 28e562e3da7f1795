// The game as `cmake --install` leaves it, staged with DESTDIR at a prefix
// other than the one it was configured for: the files it installs, and the
// commands run from there, from a folder that is neither the player's nor
// the data's, on a player's folder of their own.
#include "gameProcess.h"
#include "programRun.h"
#include "linkFlipper.h"
#include "testGame.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

static const std::string installed = VALE6_INSTALLED;
static const std::string gameCommand = installed + "/bin/vale6";
static const std::string editorCommand = installed + "/bin/vale6-editor";

namespace {

struct Finished {
    int status = -1;   // exit status, -1 when killed or out of time
    std::string out, err;
};

// Runs program with exactly the environment given, in folder, and collects
// both output streams until it ends or timeoutMs have passed. With user
// given (the test then runs as root), the program runs as that user.
Finished runCommand(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& folder, int timeoutMs = 10000,
               uid_t user = (uid_t)-1)
{
    RunOptions options;
    options.folder = folder;
    options.seconds = (timeoutMs + 999) / 1000;
    options.environment = &environment;
    options.user = user == (uid_t)-1 ? -1 : (int)user;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ProgramRun run = runProgram(argv, options);
    return {run.status, run.out, run.err};
}

// Every file and link below folder, as paths relative to it.
std::set<std::string> filesBelow(const std::string& folder)
{
    std::set<std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory() || e.is_symlink())
            files.insert(fs::relative(e.path(), folder));
    return files;
}

std::vector<std::string> shippedImages()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(sourceDir() + "/textures"))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A player with a home folder of their own and a folder to start from. The
// folders are removed when the test passed, kept when it failed.
struct Player : ::testing::Test {
    std::string base, home, elsewhere;
    void SetUp() override
    {
        base = makeWorkFolder("installed");
        home = base + "/home";
        elsewhere = base + "/elsewhere";
        fs::create_directories(home);
        fs::create_directories(elsewhere);
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("kept %s\n", base.c_str());
        else
            fs::remove_all(base);
    }
    std::vector<std::string> environment(const std::string& extra = "")
    {
        std::vector<std::string> e = {"HOME=" + home, "PATH=/usr/bin:/bin"};
        if (!extra.empty())
            e.push_back(extra);
        return e;
    }
};

// The view of the world between the message panel and the top panels.
enum { WORLD_LOW = 100, WORLD_HIGH = 380 };

std::vector<uint32_t> worldPart(const std::vector<uint32_t>& capture)
{
    std::vector<uint32_t> part;
    for (int y = WORLD_LOW; y < WORLD_HIGH; ++y)
        for (int x = 0; x < 640; ++x)
            part.push_back(pixelAt(capture, x, y));
    return part;
}

}   // namespace

TEST(Installed, TheGameItsDataAndItsDesktopFilesAndNothingElse)
{
    std::set<std::string> expected = {
        "bin/vale6",
        "bin/vale6-editor",
        "libexec/vale6/vale6",
        "libexec/vale6/vale6-editor",
        "share/games/vale6/mymap.map",
        "share/applications/vale6.desktop",
        "share/applications/vale6-editor.desktop",
        "share/metainfo/org.vale6.vale6.metainfo.xml",
        "share/man/man6/vale6.6",
        "share/man/man6/vale6-editor.6",
    };
    if (VALE6_WITH_MAP_TOOL) {
        expected.insert("bin/vale6-map");
        expected.insert("share/man/man6/vale6-map.6");
        expected.insert("share/games/vale6/tiled/vale6-map-format.js");
    }
    for (int size : {16, 32, 48, 64, 128, 256})
        expected.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vale6.png");
    std::vector<std::string> images = shippedImages();
    ASSERT_EQ(images.size(), 25u);
    for (const std::string& image : images)
        expected.insert("share/games/vale6/textures/" + image);
    EXPECT_EQ(filesBelow(installed), expected);

    // The data is the shipped data, and no one may write it.
    std::vector<std::string> data = {"mymap.map"};
    for (const std::string& image : images)
        data.push_back("textures/" + image);
    for (const std::string& file : data) {
        std::string path = installed + "/share/games/vale6/" + file;
        EXPECT_TRUE(readBytes(path) == readBytes(sourceDir() + "/" + file)) << file;
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0222, 0u) << file;
    }
}

TEST_F(Player, TheFirstStartPlaysTheShippedWorldInThePlayersNewFolder)
{
    // What the game shows on the shipped data when started in its folder.
    std::string reference = base + "/reference";
    fs::create_directories(reference);
    copyShippedTextures(reference);
    fs::copy_file(sourceDir() + "/mymap.map", reference + "/mymap.map");
    GameProcess plain;
    ASSERT_TRUE(startGame(plain, gamePath(), reference));
    // Drawn in the morning light, with no black cells of a missing image or
    // map: only a few pixels of the figures' outlines are black.
    std::vector<uint32_t> expected;
    EXPECT_TRUE(waitUntil(plain, [&] {
        expected = worldPart(captureWindow(plain));
        return std::count(expected.begin(), expected.end(), 0u) < (long)expected.size() / 100;
    }));
    typeChar(plain, 'q');
    EXPECT_EQ(waitForExit(plain), 0);
    stopGame(plain);

    GameProcess installedGame;
    ASSERT_TRUE(startGame(installedGame, gameCommand.c_str(), elsewhere));
    std::vector<uint32_t> shown;
    EXPECT_TRUE(waitUntil(installedGame, [&] { return (shown = worldPart(captureWindow(installedGame))) == expected; }));
    size_t differing = 0;
    for (size_t k = 0; k < shown.size(); ++k)
        differing += shown[k] != expected[k];
    EXPECT_EQ(differing, 0u) << "of " << shown.size() << " pixels";
    typeChar(installedGame, 'q');
    EXPECT_EQ(waitForExit(installedGame), 0);
    EXPECT_EQ(installedGame.output, "Cleaning Up ...\nDone\n");
    stopGame(installedGame);

    std::string folder = home + "/.local/share/vale6";
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == readBytes(sourceDir() + "/mymap.map"));
    EXPECT_EQ(fs::canonical(folder + "/textures"), fs::canonical(installed + "/share/games/vale6/textures"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(Player, TheEditorSavesIntoThePlayersFolderWhichLaterStartsKeep)
{
    std::string data = base + "/xdg";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    std::set<std::string> before = filesBelow(installed);

    GameProcess edit;
    ASSERT_TRUE(startGame(edit, editorCommand.c_str(), elsewhere));
    std::string map = data + "/vale6/mymap.map";
    const std::vector<uint8_t> empty(1000000, 0);
    // A new, empty map, then the save.
    typeChar(edit, 'M');
    typeChar(edit, 'S');
    EXPECT_TRUE(waitUntil(edit, [&] { return readBytes(map) == empty; }));
    typeChar(edit, 'q');
    EXPECT_EQ(waitForExit(edit), 0);
    EXPECT_EQ(edit.output, "Cleaning Up ...\nDone\n");
    stopGame(edit);

    EXPECT_FALSE(fs::exists(home + "/.local"));
    EXPECT_EQ(filesBelow(installed), before);
    EXPECT_TRUE(readBytes(installed + "/share/games/vale6/mymap.map") == readBytes(sourceDir() + "/mymap.map"));

    // The game plays the saved world: every cell unknown, drawn black.
    GameProcess play;
    ASSERT_TRUE(startGame(play, gameCommand.c_str(), elsewhere));
    EXPECT_TRUE(waitUntil(play, [&] {
        std::vector<uint32_t> shown = worldPart(captureWindow(play));
        return std::count(shown.begin(), shown.end(), 0u) > (long)shown.size() * 9 / 10;
    }));
    typeChar(play, 'q');
    EXPECT_EQ(waitForExit(play), 0);
    stopGame(play);
    EXPECT_TRUE(readBytes(map) == empty);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// No folder for the world to be had: the editor, which would lose the
// author's work, refuses with one line; the game says so in one line and
// plays the shipped world from the installed data. A display that is not
// there ends the game at once, which shows that it was started.
TEST_F(Player, NoFolderForTheWorldStopsTheEditorAndTheGamePlaysTheShippedWorld)
{
    writeBytes(base + "/file", {1});
    std::string data = fs::canonical(installed + "/share/games/vale6");
    struct Case {
        std::vector<std::string> environment;
        std::string line;   // the reason after "vale6: "
    } cases[] = {
        {{"XDG_DATA_HOME=" + base + "/file"}, "cannot make the folder " + base + "/file: Not a directory"},
        {{"HOME=" + base + "/file"}, "cannot make the folder " + base + "/file: Not a directory"},
        {{"HOME=relative", "XDG_DATA_HOME="}, "HOME is not an absolute path (relative), so there is no folder for your world"},
    };
    for (const Case& c : cases) {
        Finished refused = runCommand(editorCommand, {}, c.environment, elsewhere);
        EXPECT_EQ(refused.status, 1) << c.line;
        EXPECT_EQ(refused.err, "vale6-editor: " + c.line + "\n");
        EXPECT_EQ(refused.out, "");

        Finished played = runCommand(gameCommand, {"-display", ":987"}, c.environment, elsewhere);
        EXPECT_EQ(played.status, 1) << c.line;
        std::string said = "vale6: " + c.line + "; playing the shipped world from " + data +
                           ", where edits cannot be saved\n";
        EXPECT_EQ(played.err.rfind(said, 0), 0u) << played.err;
        EXPECT_NE(played.err.find("failed to open display ':987'"), std::string::npos) << played.err;
    }
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Without HOME the home comes from the password database: the user nobody's
// is /nonexistent, which cannot be made. A user the database does not know
// has no home at all. The other users run a copy of the installation that
// they can reach, wherever the build itself lies (a clone in a private
// folder is out of their reach).
TEST_F(Player, WithoutHomeThePasswordDatabaseGivesTheHome)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run the commands as other users";
    std::string installed = base + "/prefix";
    fs::copy(::installed, installed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::permissions(base, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    std::string gameCommand = installed + "/bin/vale6", editorCommand = installed + "/bin/vale6-editor";
    struct Case {
        uid_t user;
        std::string line;
    } cases[] = {
        {65534, "cannot make the folder /nonexistent: Permission denied"},
        {54321, "neither XDG_DATA_HOME nor HOME is set and the password database gives no home, so there is no "
                "folder for your world"},
    };
    std::string data = fs::canonical(installed + "/share/games/vale6");
    for (const Case& c : cases) {
        Finished refused = runCommand(editorCommand, {}, {"PATH=/usr/bin:/bin"}, "/", 10000, c.user);
        EXPECT_EQ(refused.status, 1) << c.user;
        EXPECT_EQ(refused.err, "vale6-editor: " + c.line + "\n");
        Finished played = runCommand(gameCommand, {"-display", ":987"}, {"PATH=/usr/bin:/bin"}, "/", 10000, c.user);
        EXPECT_EQ(played.err.rfind("vale6: " + c.line + "; playing the shipped world from " + data, 0), 0u)
            << played.err;
        EXPECT_NE(played.err.find("failed to open display ':987'"), std::string::npos) << played.err;
    }
}

// XDG_DATA_HOME a link in a shared sticky folder that another user owns:
// the editor refuses every start, also while that user flips the link
// between a folder of theirs and the player's home as fast as it goes, and
// nothing is made or changed in either.
TEST_F(Player, TheEditorNeverFollowsAnotherUsersLinkInAStickyFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run the player and another user side by side";
    const uid_t player = 65534, other = 12345;
    std::string installed = base + "/prefix";
    fs::copy(::installed, installed, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::permissions(base, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    std::string shared = base + "/shared", theirs = base + "/theirs";
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    writeBytes(home + "/notes.txt", {1, 2, 3});
    ASSERT_EQ(chown(home.c_str(), player, player), 0);
    ASSERT_EQ(chown((home + "/notes.txt").c_str(), player, player), 0);
    fs::create_directories(theirs);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    const std::string link = shared + "/xdg";
    ASSERT_EQ(symlink(home.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), other, other), 0);
    const std::string refused = "vale6-editor: " + link + " is a link that belongs to user 12345, so " + link +
                                "/vale6 is not used for your world\n";

    pid_t flipper = startLinkFlipper(other, link, theirs, home);
    ASSERT_GE(flipper, 0);
    std::string editor = installed + "/bin/vale6-editor";
    int wrong = 0;
    for (int start = 0; start < 60; ++start) {
        Finished run = runCommand(editor, {}, {"HOME=" + home, "XDG_DATA_HOME=" + link, "PATH=/usr/bin:/bin"}, "/",
                                  10000, player);
        if (run.status != 1 || run.err != refused) {
            ADD_FAILURE() << "start " << start << ": status " << run.status << ", " << run.err;
            if (++wrong == 3)
                break;
        }
    }
    stopLinkFlipper(flipper);
    EXPECT_EQ(filesBelow(home), std::set<std::string>{"notes.txt"});
    EXPECT_EQ(readBytes(home + "/notes.txt"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(filesBelow(theirs).empty());
}

// The game started with no folder of its own plays the shipped world from
// the data folder, drawn as in the player's folder.
TEST_F(Player, TheGameWithoutAFolderShowsTheShippedWorld)
{
    writeBytes(base + "/file", {1});
    setenv("HOME", (base + "/file").c_str(), 1);
    GameProcess game;
    ASSERT_TRUE(startGame(game, gameCommand.c_str(), elsewhere));
    // The shipped world in the morning: barely any black cells.
    EXPECT_TRUE(waitUntil(game, [&] {
        std::vector<uint32_t> shown = worldPart(captureWindow(game));
        return std::count(shown.begin(), shown.end(), 0u) < (long)shown.size() / 100;
    }));
    typeChar(game, 'q');
    EXPECT_EQ(waitForExit(game), 0);
    stopGame(game);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::exists(base + "/file/.local"));
}

TEST_F(Player, HelpAndVersionAreTheCommandsOwnAndOtherOptionsGoToTheGame)
{
    for (const std::string& program : {gameCommand, editorCommand}) {
        std::string name = fs::path(program).filename();
        Finished version = runCommand(program, {"--version"}, environment(), elsewhere);
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " " + VALE6_VERSION + "\n");
        for (const char* option : {"--help", "-h"}) {
            Finished help = runCommand(program, {option}, environment(), elsewhere);
            EXPECT_EQ(help.status, 0) << option;
            EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
            EXPECT_NE(help.out.find("~/.local/share/vale6"), std::string::npos) << help.out;
            EXPECT_EQ(help.err, "") << option;
        }
    }
    EXPECT_FALSE(fs::exists(home + "/.local"));

    // Mistakes end the command before anything is made, with the usage line.
    struct Mistake {
        std::vector<std::string> arguments;
        std::string line;
    } mistakes[] = {
        {{"--verison"}, "unknown option --verison"},
        {{"-x"}, "unknown option -x"},
        {{"-"}, "unknown option -"},
        {{"--"}, "unknown option --"},
        {{"-sync", "-geometry=+1+1"}, "unknown option -geometry=+1+1"},
        {{"-display"}, "-display needs a value"},
        {{"-iconic", "-geometry"}, "-geometry needs a value"},
    };
    for (const Mistake& m : mistakes)
        for (const std::string& program : {gameCommand, editorCommand}) {
            std::string name = fs::path(program).filename();
            Finished run = runCommand(program, m.arguments, environment(), elsewhere);
            EXPECT_EQ(run.status, 2) << m.line;
            std::string usage = "Usage: " + name + " [--help] [--version] [-display DISPLAY] [-geometry +X+Y]";
            EXPECT_EQ(run.err.rfind(name + ": " + m.line + "\n" + usage, 0), 0u) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
            EXPECT_EQ(run.out, "");
        }
    EXPECT_FALSE(fs::exists(home + "/.local"));

    // The window system's own options reach it, with their values: here a
    // display that is not there, which it reports.
    std::vector<std::vector<std::string>> passed = {
        {}, {"-sync"}, {"-iconic"}, {"-gldebug"}, {"-direct"}, {"-indirect"}, {"-geometry", "+10+20"}, {"plain-word"},
    };
    for (const std::vector<std::string>& options : passed) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-display", ":987"});
        Finished run = runCommand(gameCommand, arguments, environment(), elsewhere);
        std::string name = options.empty() ? "(none)" : options[0];
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("failed to open display ':987'"), std::string::npos) << name << ": " << run.err;
    }
    EXPECT_TRUE(fs::exists(home + "/.local/share/vale6/mymap.map"));
}

// The journey as a new player meets it: vale6 keeps it beside the world in
// the player's folder and goes on from it at the next start, the editor
// goes on from the same journey, and --new-game starts afresh, leaving the
// old journey there until the new one is written.
TEST_F(Player, TheJourneyGoesOnAtTheNextStartAndANewGameStartsAfresh)
{
    // Frames alike but for the clock's panel, whose minutes run with real time.
    auto sameFrame = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (!(x < 200 && y >= 440) && pixelAt(a, x, y) != pixelAt(b, x, y))
                    return false;
        return true;
    };
    // The town menu's panel reaches down to y 280, where the world shows else.
    auto townMenuShown = [](const std::vector<uint32_t>& c) { return pixelAt(c, 75, 285) == 0xFFFFFFu; };
    std::string journey = home + "/.local/share/vale6/journey.txt";

    GameProcess first;
    ASSERT_TRUE(startGame(first, gameCommand.c_str(), elsewhere));
    std::vector<uint32_t> fresh = captureWindow(first);
    pressKeysym(first, XK_Left);   // into Brighton: its menu opens
    std::vector<uint32_t> left = captureWindow(first);
    ASSERT_TRUE(townMenuShown(left));
    typeChar(first, 'q');
    EXPECT_EQ(waitForExit(first), 0);
    stopGame(first);
    std::string kept((const char*)readBytes(journey).data(), readBytes(journey).size());
    EXPECT_NE(kept.find("place 509 499\n"), std::string::npos) << kept;

    GameProcess again;
    ASSERT_TRUE(startGame(again, gameCommand.c_str(), elsewhere));
    EXPECT_TRUE(sameFrame(captureWindow(again), left));
    typeChar(again, 'q');
    EXPECT_EQ(waitForExit(again), 0);
    EXPECT_EQ(again.output, "Cleaning Up ...\nDone\n");
    stopGame(again);

    GameProcess editor;
    ASSERT_TRUE(startGame(editor, editorCommand.c_str(), elsewhere));
    EXPECT_TRUE(townMenuShown(captureWindow(editor)));
    typeChar(editor, 'q');
    EXPECT_EQ(waitForExit(editor), 0);
    stopGame(editor);

    // The editor's end wrote the journey again (its clock may have moved on
    // a minute meanwhile); a new game leaves that one as it is until it
    // writes its own.
    std::vector<uint8_t> last = readBytes(journey);
    GameProcess afresh;
    ASSERT_TRUE(startGame(afresh, gameCommand.c_str(), elsewhere, 15000, {"--new-game"}));
    EXPECT_TRUE(sameFrame(captureWindow(afresh), fresh));
    EXPECT_TRUE(readBytes(journey) == last);
    typeChar(afresh, 'q');
    EXPECT_EQ(waitForExit(afresh), 0);
    stopGame(afresh);
    std::vector<uint8_t> now = readBytes(journey);
    EXPECT_NE(std::string(now.begin(), now.end()).find("place 510 499\n"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// The installed map tool draws with the images installed beside it when the
// folder it runs in has no textures/ of its own: region, export and new
// alike, found from the tool's own place, whatever the prefix.
TEST_F(Player, TheMapToolFindsTheInstalledImages)
{
#if VALE6_WITH_MAP_TOOL
    const std::string mapTool = installed + "/bin/vale6-map", world = sourceDir() + "/mymap.map";
    Finished region = runCommand(mapTool, {"region", world, "510", "499", "view.png"}, environment(), elsewhere);
    EXPECT_EQ(region.status, 0) << region.err;
    EXPECT_EQ(region.err, "");
    EXPECT_TRUE(fs::is_regular_file(elsewhere + "/view.png"));
    Finished exported = runCommand(mapTool, {"export", world, "world.tmx"}, environment(), elsewhere);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(fs::exists(elsewhere + "/vale6-tiles") ? filesBelow(elsewhere + "/vale6-tiles").size() : 0u,
              (size_t)TILE_CATALOGUE_SIZE);
    Finished made = runCommand(mapTool, {"new", "new.tmx"}, environment(), elsewhere);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fs::is_regular_file(elsewhere + "/new.tmx"));
#else
    GTEST_SKIP() << "built without the tools";
#endif
}

// The installed commands fit the picture to the screen unless the player
// asks for another scale: resized, the window shows the picture at the
// largest whole multiple with black margins, where the game's own window
// would stretch it. A scale the game cannot take ends it before any window.
TEST_F(Player, TheCommandsFitThePictureUnlessThePlayerAsksForAnotherScale)
{
    GameProcess fitted;
    fitted.framesPerInput = 0;
    ASSERT_TRUE(startGame(fitted, gameCommand.c_str(), elsewhere));
    int width = 0, height = 0;
    windowSize(fitted, &width, &height);
    EXPECT_EQ(width, 640);   // the test's screen, 1024 x 768, holds 1x only
    EXPECT_EQ(height, 480);
    // Still 1x, with margins of 80 across and 60 down, black where a
    // stretched picture would show the world.
    resizeWindow(fitted, 800, 600);
    EXPECT_TRUE(waitUntil(fitted, [&] {
        std::vector<uint32_t> shown = captureWindowArea(fitted, 800, 600);
        return shown[300 * 800 + 40] == 0 && shown[300 * 800 + 760] == 0 && shown[30 * 800 + 400] == 0 &&
               shown[300 * 800 + 400] != 0;
    }));
    stopGame(fitted);

    GameProcess twice;
    twice.framesPerInput = 0;
    ASSERT_TRUE(startGame(twice, gameCommand.c_str(), elsewhere, 15000, {"--scale", "2"}));
    windowSize(twice, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 960);
    stopGame(twice);

    for (const std::string& program : {gameCommand, editorCommand}) {
        Finished run = runCommand(program, {"--scale", "0"}, environment(), elsewhere);
        std::string name = fs::path(program).filename();
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, name + ": --scale takes a whole number from 1 to 16, or auto, not \"0\"\n");
        EXPECT_EQ(run.out, "");
    }
}
