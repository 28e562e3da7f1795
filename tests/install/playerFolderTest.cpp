// The player's folder: where the commands put it, what the first start puts
// in it, that later starts keep the player's world, and the one-line
// failures when there is no folder to be had.
#include "launcher.h"
#include "linkFlipper.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <csignal>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(PlayerFolder, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePathAndHomeOrThePasswordDatabaseElse)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* passwd;   // the password database's home for the user
        const char* folder;   // "" for none
    } cases[] = {
        {"/data/p", "/home/p", "/home/q", "/data/p/vale6"},
        {"/data/p", nullptr, nullptr, "/data/p/vale6"},
        {nullptr, "/home/p", "/home/q", "/home/p/.local/share/vale6"},
        {"", "/home/p", nullptr, "/home/p/.local/share/vale6"},
        {"data/p", "/home/p", nullptr, "/home/p/.local/share/vale6"},
        {nullptr, nullptr, "/home/q", "/home/q/.local/share/vale6"},
        {"", "", "/home/q", "/home/q/.local/share/vale6"},
        {nullptr, nullptr, nullptr, ""},
        {"", "", "", ""},
        {nullptr, nullptr, "home/q", ""},
        {"data/p", "home/p", "/home/q", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        std::string folder = playerFolder(c.xdg, c.home, c.passwd, error);
        std::string name = std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)") + " " +
                           (c.passwd ? c.passwd : "(none)");
        EXPECT_EQ(folder, c.folder) << name;
        if (folder.empty()) {
            EXPECT_NE(error.find("no folder for your world"), std::string::npos) << name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << name;
        }
    }
}

namespace {

// A scratch folder with installed data in data/: a small world and two
// images. It is removed when the test passed and kept, with its path
// printed, when it failed.
struct Prepared : ::testing::Test {
    std::string base, data;
    std::vector<uint8_t> world = std::vector<uint8_t>(1000, 7);
    void SetUp() override
    {
        base = testFolder("player-folder");
        data = base + "/data";
        fs::create_directories(data + "/textures");
        writeBytes(data + "/mymap.map", world);
        writeBytes(data + "/textures/plain1.png", {1, 2, 3});
        writeBytes(data + "/textures/char1.png", {4, 5, 6});
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("kept %s\n", base.c_str());
        else
            fs::remove_all(base);
    }
    std::vector<std::string> entries(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}   // namespace

TEST_F(Prepared, FirstStartMakesTheFolderWithACopyOfTheWorldAndALinkToTheImages)
{
    std::string folder = base + "/home/.local/share/vale6";
    std::string error;
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;

    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    ASSERT_EQ(stat((base + "/home/.local").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
    // The world is the player's own file, writable, not a link to the data.
    ASSERT_EQ(lstat((folder + "/mymap.map").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(readBytes(folder + "/mymap.map"), world);
    // The images are reached through a link, which sees new images at once.
    EXPECT_TRUE(fs::is_symlink(folder + "/textures"));
    EXPECT_EQ(fs::read_symlink(folder + "/textures"), data + "/textures");
    writeBytes(data + "/textures/plain1.png", {9, 9});
    EXPECT_EQ(readBytes(folder + "/textures/plain1.png"), (std::vector<uint8_t>{9, 9}));
}

TEST_F(Prepared, LaterStartsKeepThePlayersWorldAndImages)
{
    std::string folder = base + "/vale6", error;
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    std::vector<uint8_t> edited(1000000, 12);
    writeBytes(folder + "/mymap.map", edited);
    writeBytes(data + "/mymap.map", std::vector<uint8_t>(1000000, 3));
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == edited);
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
    // Deleting it is how the player goes back to the shipped world.
    fs::remove(folder + "/mymap.map");
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == readBytes(data + "/mymap.map"));

    // Images of the player's own, in a folder or through a link of their own
    // that leads somewhere, are theirs too.
    std::string own = base + "/own", linked = base + "/linked";
    fs::create_directories(own + "/textures");
    fs::create_directories(linked);
    fs::create_directory_symlink(own + "/textures", linked + "/textures");
    for (const std::string& f : {own, linked}) {
        ASSERT_EQ(preparePlayerFolder(f, data, error), 1) << f << ": " << error;
        EXPECT_TRUE(readBytes(f + "/mymap.map") == readBytes(data + "/mymap.map")) << f;
    }
    EXPECT_FALSE(fs::is_symlink(own + "/textures"));
    EXPECT_EQ(fs::read_symlink(linked + "/textures"), own + "/textures");
}

// The installed data moved (a new prefix) or went away and came back: a link
// that leads nowhere is pointed at the data again.
TEST_F(Prepared, ALinkThatLeadsNowhereIsPointedAtTheData)
{
    std::string folder = base + "/vale6", error;
    fs::create_directories(folder);
    fs::create_directory_symlink(base + "/old-prefix/textures", folder + "/textures");
    ASSERT_EQ(preparePlayerFolder(folder, data, error), 1) << error;
    EXPECT_EQ(fs::read_symlink(folder + "/textures"), data + "/textures");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "textures"}));
}

TEST_F(Prepared, AFolderThatCannotBeMadeOrAMissingWorldIsOneLineOfError)
{
    writeBytes(base + "/file", {1});
    std::string error;
    EXPECT_EQ(preparePlayerFolder(base + "/file/vale6", data, error), 0);
    EXPECT_EQ(error, "cannot make the folder " + base + "/file: Not a directory");

    // No shipped world: nothing half made is left behind for later starts.
    fs::remove(data + "/mymap.map");
    std::string folder = base + "/vale6";
    EXPECT_EQ(preparePlayerFolder(folder, data, error), 0);
    EXPECT_EQ(error, "cannot read the shipped world " + data + "/mymap.map: No such file or directory");
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"textures"}));
}

// Folders the player may not write, as an ordinary user sees them. Run as
// root, the check runs in a child process that becomes the user nobody, for
// whom permissions hold.
TEST(PlayerFolderPermissions, AFolderThatCannotBeWrittenIsOneLineOfError)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(pipeFds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        char pattern[] = "/tmp/vale6-unwritable-XXXXXX";
        if (!mkdtemp(pattern))
            _exit(4);
        std::string locked = std::string(pattern) + "/locked";
        mkdir(locked.c_str(), 0500);
        chmod(pattern, 0500);
        std::string report, error;
        for (const std::string& folder : {locked, std::string(pattern) + "/vale6"}) {
            error.clear();
            report += std::to_string(preparePlayerFolder(folder, "/nonexistent", error)) + " " + error + "\n";
        }
        chmod(pattern, 0700);
        rmdir(locked.c_str());
        rmdir(pattern);
        if (write(pipeFds[1], report.data(), report.size()) != (ssize_t)report.size())
            _exit(5);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, (size_t)got);
    close(pipeFds[0]);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    size_t cut = report.find('\n');
    ASSERT_NE(cut, std::string::npos) << report;
    std::string first = report.substr(0, cut), second = report.substr(cut + 1);
    EXPECT_EQ(first.substr(0, 37), "0 cannot write in the folder /tmp/val") << first;
    EXPECT_NE(first.find("/locked: Permission denied"), std::string::npos) << first;
    EXPECT_EQ(second.substr(0, 35), "0 cannot make the folder /tmp/vale6") << second;
    EXPECT_NE(second.find("/vale6: Permission denied\n"), std::string::npos) << second;
}

// The folders a player's world may be trusted to, as ssh judges its own:
// the player's own folder, which no one else may write in, below folders
// that no one else may write in either (or that have the sticky bit, which
// keeps others from moving what is in them). A link as the folder is
// followed when it stands in such a folder itself and leads to one.
TEST_F(Prepared, OnlyAFolderNoOneElseMayWriteInHoldsTheWorld)
{
    struct Case {
        const char* name;
        std::function<std::string()> make;   // makes the case's folder below base, returns it
        std::string refusal;                 // the line's start, "" for a folder that is used
        bool asRoot = false;                 // only root can give a folder to the groups of the case
    };
    auto folderWithMode = [&](const std::string& path, mode_t mode) {
        fs::create_directories(path);
        chmod(path.c_str(), mode);
        return path;
    };
    auto folderInGroup = [&](const std::string& path, mode_t mode, gid_t group) {
        folderWithMode(path, mode);
        EXPECT_EQ(chown(path.c_str(), (uid_t)-1, group), 0) << path;
        return path;
    };
    // The premises of the group cases, from this system's user database.
    struct group* rootGroup = getgrgid(0);
    struct passwd* nobody = getpwuid(65534);
    bool groupsAsAssumed = geteuid() == 0 && rootGroup && !rootGroup->gr_mem[0] && nobody && nobody->pw_gid == 65534;
    std::vector<Case> cases = {
        {"own, 0700", [&] { return folderWithMode(base + "/a/vale6", 0700); }, ""},
        {"own, 0755", [&] { return folderWithMode(base + "/b/vale6", 0755); }, ""},
        {"others may write", [&] { return folderWithMode(base + "/c/vale6", 0777); }, "others may write in " + base + "/c/vale6 (mode 0777), so it is not used"},
        // A group others are in (nogroup is the user nobody's), and the
        // player's private group (root's own group, which holds root alone).
        {"its group may write, a group of others",
         [&] { return folderInGroup(base + "/d/vale6", 0770, 65534); },
         "others may write in " + base + "/d/vale6 (mode 0770)", true},
        {"its group may write, the player's private group", [&] { return folderInGroup(base + "/d2/vale6", 0770, 0); },
         "", true},
        {"below a folder its group may write, the player's private group",
         [&] {
             folderInGroup(base + "/d3", 0775, 0);
             return folderWithMode(base + "/d3/vale6", 0700);
         },
         "", true},
        {"below a folder its group may write, a group of others",
         [&] {
             folderInGroup(base + "/d4", 0775, 65534);
             return folderWithMode(base + "/d4/vale6", 0700);
         },
         "others may write in " + base + "/d4 (mode 0775), so " + base + "/d4/vale6 below it is not used", true},
        {"in a folder others may write in",
         [&] {
             folderWithMode(base + "/e", 0777);
             return folderWithMode(base + "/e/vale6", 0700);
         },
         "others may write in " + base + "/e (mode 0777), so " + base + "/e/vale6 below it is not used"},
        {"in a folder others may write in, with the sticky bit",
         [&] {
             folderWithMode(base + "/f", 01777);
             return folderWithMode(base + "/f/vale6", 0700);
         },
         ""},
        {"a link to an own folder",
         [&] {
             folderWithMode(base + "/g/real", 0700);
             fs::create_directory_symlink(base + "/g/real", base + "/g/vale6");
             return base + "/g/vale6";
         },
         ""},
        {"a link to a folder others may write in",
         [&] {
             folderWithMode(base + "/h/real", 0777);
             fs::create_directory_symlink(base + "/h/real", base + "/h/vale6");
             return base + "/h/vale6";
         },
         "others may write in " + base + "/h/vale6 (mode 0777)"},
        {"a link planted where others may write",
         [&] {
             folderWithMode(base + "/i/real", 0700);
             folderWithMode(base + "/i/open", 0777);
             fs::create_directory_symlink(base + "/i/real", base + "/i/open/vale6");
             return base + "/i/open/vale6";
         },
         "others may write in " + base + "/i/open (mode 0777), so " + base + "/i/open/vale6 below it"},
        {"the installed data's own folder", [&] { return data; }, data + " is the folder of the installed data"},
        {"a link to the installed data",
         [&] {
             fs::create_directory_symlink(data, base + "/to-data");
             return base + "/to-data";
         },
         base + "/to-data is the folder of the installed data"},
    };
    for (const Case& c : cases) {
        if (c.asRoot && !groupsAsAssumed) {
            std::printf("skipped \"%s\": it needs root and the groups root and nogroup as Debian has them\n", c.name);
            continue;
        }
        std::string folder = c.make(), error;
        std::vector<std::string> before = entries(folder);
        int state = preparePlayerFolder(folder, data, error);
        if (c.refusal.empty()) {
            EXPECT_EQ(state, FOLDER_READY) << c.name << ": " << error;
            EXPECT_TRUE(readBytes(folder + "/mymap.map") == world) << c.name;
        } else {
            EXPECT_EQ(state, FOLDER_REFUSED) << c.name;
            EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << c.name << ": " << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
            EXPECT_EQ(entries(folder), before) << c.name << ": something was made in a refused folder";
        }
    }
}

// Folders of another user, made here as root and given to the user nobody.
// The case the trust check is for: a folder that someone else owns and
// anyone may write in, holding a link planted as mymap.map. The link is
// never followed and its target never written.
TEST_F(Prepared, AFolderOfAnotherUserIsRefusedAndNothingInItIsTouched)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make folders that another user owns";
    const uid_t nobody = 65534;
    std::string victim = base + "/victim";
    writeBytes(victim, {7, 7, 7});
    std::string planted = base + "/planted/vale6";
    fs::create_directories(planted);
    fs::create_symlink(victim, planted + "/mymap.map");
    ASSERT_EQ(chmod(planted.c_str(), 0777), 0);
    ASSERT_EQ(chown(planted.c_str(), nobody, nobody), 0);
    std::string error;
    EXPECT_EQ(preparePlayerFolder(planted, data, error), FOLDER_REFUSED);
    EXPECT_EQ(error, planted + " belongs to user 65534, not to you, so it is not used for your world");
    EXPECT_EQ(readBytes(victim), (std::vector<uint8_t>{7, 7, 7}));
    EXPECT_EQ(entries(planted), (std::vector<std::string>{"mymap.map"}));

    // A tidy one of another user, and the player's own folder below one.
    std::string tidy = base + "/tidy/vale6", below = base + "/theirs/vale6";
    fs::create_directories(tidy);
    fs::create_directories(below);
    ASSERT_EQ(chmod(tidy.c_str(), 0700), 0);
    ASSERT_EQ(chown(tidy.c_str(), nobody, nobody), 0);
    ASSERT_EQ(chown((base + "/theirs").c_str(), nobody, nobody), 0);
    EXPECT_EQ(preparePlayerFolder(tidy, data, error), FOLDER_REFUSED);
    EXPECT_EQ(error, tidy + " belongs to user 65534, not to you, so it is not used for your world");
    EXPECT_EQ(preparePlayerFolder(below, data, error), FOLDER_REFUSED);
    EXPECT_EQ(error, base + "/theirs belongs to user 65534, so " + below + " below it is not used for your world");
    EXPECT_TRUE(entries(below).empty());
}

// A first start killed while it copied the world leaves its temporary copy;
// a later start removes it, unless another start is still copying (its
// lock is held, here through a descriptor of the test's own).
TEST_F(Prepared, AnInterruptedFirstStartsCopyIsRemovedUnlessItIsStillBeingWritten)
{
    std::string folder = base + "/vale6", error;
    fs::create_directories(folder);
    chmod(folder.c_str(), 0700);
    writeBytes(folder + "/mymap.map.copying-Ab12Cd", {1, 2});
    writeBytes(folder + "/mymap.map.copying-Busy01", {3, 4});
    writeBytes(folder + "/mymap.map.copying-Ab12C", {5, 6});   // not of the copy's naming
    int holder = open((folder + "/mymap.map.copying-Busy01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(preparePlayerFolder(folder, data, error), FOLDER_READY) << error;
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "mymap.map.copying-Ab12C",
                                                         "mymap.map.copying-Busy01", "textures"}));
    close(holder);
    ASSERT_EQ(preparePlayerFolder(folder, data, error), FOLDER_READY) << error;
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"mymap.map", "mymap.map.copying-Ab12C", "textures"}));
    EXPECT_TRUE(readBytes(folder + "/mymap.map") == world);
}

namespace {

// Runs body in a child process as user (root only), with its output
// returned; the child's exit status in *status.
std::string runAsUser(uid_t user, const std::function<std::string()>& body, int* status)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)
            _exit(3);
        std::string report = body();
        if (write(pipeFds[1], report.data(), report.size()) != (ssize_t)report.size())
            _exit(5);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, (size_t)got);
    close(pipeFds[0]);
    waitpid(pid, status, 0);
    return report;
}

}   // namespace

// XDG_DATA_HOME in a shared sticky folder, where another user owns the
// link that stands there: refused, also while that user points the link
// back and forth between a folder of theirs and the player's home as fast
// as it goes, and nothing is made in either.
TEST_F(Prepared, ALinkOfAnotherUserInAStickyFolderIsNeverFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run the player and another user side by side";
    const uid_t player = 65534, other = 12345;
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    std::string shared = base + "/shared", home = base + "/home", theirs = base + "/theirs";
    fs::create_directories(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    fs::create_directories(home);
    writeBytes(home + "/notes.txt", {1, 2, 3});
    ASSERT_EQ(chown(home.c_str(), player, player), 0);
    ASSERT_EQ(chown((home + "/notes.txt").c_str(), player, player), 0);
    fs::create_directories(theirs);
    ASSERT_EQ(chown(theirs.c_str(), other, other), 0);
    const std::string link = shared + "/xdg", folder = link + "/vale6";
    const std::string refusal = link + " is a link that belongs to user 12345, so " + folder +
                                " is not used for your world";

    auto starts = [&](int count) {
        return [&, count] {
            std::string lines;
            for (int k = 0; k < count; ++k) {
                std::string error;
                int state = preparePlayerFolder(folder, data, error);
                std::string line = std::to_string(state) + " " + error + "\n";
                if (lines.find(line) == std::string::npos)
                    lines += line;
            }
            return lines;
        };
    };
    // The link pointing at the player's home, still.
    int status = -1;
    std::string made = runAsUser(other, [&] {
        return symlink(home.c_str(), link.c_str()) == 0 ? std::string() : std::string("no link");
    }, &status);
    ASSERT_EQ(made, "");
    std::string report = runAsUser(player, starts(1), &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report, std::to_string(FOLDER_REFUSED) + " " + refusal + "\n");

    // And flipped between theirs and the player's home meanwhile.
    pid_t flipper = startLinkFlipper(other, link, theirs, home);
    ASSERT_GE(flipper, 0);
    report = runAsUser(player, starts(500), &status);
    stopLinkFlipper(flipper);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(report, std::to_string(FOLDER_REFUSED) + " " + refusal + "\n");
    EXPECT_EQ(entries(home), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(readBytes(home + "/notes.txt"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(entries(theirs).empty());
}
