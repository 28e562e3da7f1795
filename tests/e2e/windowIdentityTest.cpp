// What the game's and the editor's windows tell the desktop, read back as a
// desktop reads it: the class hint that matches a window to its menu entry
// (StartupWMClass in the desktop files) and the icon a taskbar shows, at
// each size with the very pixels of the icon files.
#include "gameProcess.h"
#include "render/render.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// What a command printed on its standard output.
std::string outputOf(const std::string& command)
{
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// The window's _NET_WM_ICON as the server holds it, one 32-bit item each.
std::vector<unsigned long> iconProperty(GameProcess& game)
{
    Display* display = (Display*)game.display;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Xlib hands 32-bit items over as longs, sign-extended: the value is
    // the lower 32 bits.
    if (XGetWindowProperty(display, game.window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32)
        for (unsigned long k = 0; k < count; ++k)
            items.push_back(((unsigned long*)data)[k] & 0xFFFFFFFFul);
    if (data)
        XFree(data);
    return items;
}

// An icon file's pixels as _NET_WM_ICON items: alpha, red, green, blue.
std::vector<unsigned long> iconFileItems(int size)
{
    std::string path = sourceDir() + "/dist/icons/vale6-" + std::to_string(size) + ".png";
    int width = 0, height = 0;
    unsigned char* pixels = decodeImage(path.c_str(), &width, &height);
    std::vector<unsigned long> items;
    if (!pixels)
        return items;
    items.push_back((unsigned long)width);
    items.push_back((unsigned long)height);
    for (int p = 0; p < width * height; ++p)
        items.push_back((unsigned long)pixels[p * 4 + 3] << 24 | (unsigned long)pixels[p * 4 + 2] << 16 |
                        (unsigned long)pixels[p * 4 + 1] << 8 | pixels[p * 4]);
    std::free(pixels);
    return items;
}

}  // namespace

TEST(WindowIdentity, TheWindowsNameTheirProgramAndCarryTheIconAtThreeSizes)
{
    std::vector<unsigned long> expectedIcon;
    for (int size : {16, 32, 48}) {
        std::vector<unsigned long> items = iconFileItems(size);
        ASSERT_EQ(items.size(), 2u + size * size) << "icon file of " << size;
        expectedIcon.insert(expectedIcon.end(), items.begin(), items.end());
    }
    // The desktop files name the same class.
    for (const char* desktop : {"vale6.desktop", "vale6-editor.desktop"}) {
        std::ifstream in(sourceDir() + "/dist/" + desktop);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("\nStartupWMClass=Vale6\n"), std::string::npos) << desktop;
    }

    struct Case {
        const char* program;
        const char* wmClass;   // as xprop prints it
    } cases[] = {
        {gamePath(), "WM_CLASS(STRING) = \"vale6\", \"Vale6\""},
        {editorPath(), "WM_CLASS(STRING) = \"vale6-editor\", \"Vale6\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::string folder = makeWorkFolder("identity");
        copyShippedTextures(folder);
        GameProcess game;
        ASSERT_TRUE(startGame(game, c.program, folder));

        std::string shown =
            outputOf("xprop -id " + std::to_string(game.window) + " WM_CLASS _NET_WM_PID _NET_WM_ICON");
        EXPECT_NE(shown.find(std::string(c.wmClass) + "\n"), std::string::npos) << shown;
        EXPECT_NE(shown.find("_NET_WM_PID(CARDINAL) = " + std::to_string(game.pid) + "\n"), std::string::npos)
            << shown.substr(0, 200);
        std::vector<std::string> sizes;
        std::regex icon(R"(Icon \((\d+) x (\d+)\):)");
        for (std::sregex_iterator m(shown.begin(), shown.end(), icon), end; m != end; ++m)
            sizes.push_back((*m)[1].str() + "x" + (*m)[2].str());
        EXPECT_EQ(sizes, (std::vector<std::string>{"16x16", "32x32", "48x48"})) << shown.substr(0, 400);
        std::vector<unsigned long> held = iconProperty(game);
        ASSERT_EQ(held.size(), expectedIcon.size());
        size_t differing = 0, first = held.size();
        for (size_t k = 0; k < held.size(); ++k)
            if (held[k] != expectedIcon[k]) {
                first = differing++ ? first : k;
            }
        EXPECT_EQ(differing, 0u) << "of the icon's items differ from dist/icons, first at " << first << ": "
                                 << std::hex << held[first] << " for " << expectedIcon[first];

        typeChar(game, 'q');
        EXPECT_EQ(waitForExit(game), 0);
        stopGame(game);
    }
}
