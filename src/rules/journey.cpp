// The player's journey: everything a player would lose when the game ends,
// written as a few lines of text, one fact a line, that a person can read:
//
//   Vale-6 journey 1
//   day 2
//   time 7:41
//   place 509 499
//   hit-points 8 of 12
//   gold 35
//   attack 2
//   defense 1
//   dragons-slain none            (or: blue, green, blue green)
//   town-menu open 2              (open or closed, and its selected line)
//   shop-menu closed 7
//   fight slime-red 5 2 1         (or: none; dragon HP; the monster's hit
//   fight-choice 1                 points, attack and defense)
//   defending 0
//   message You have arrived at Brighton      (the three lines, newest first)
//   message Welcome to Ember Vale !!
//   message Save the realm from Dragonkind
//   treasure-taken 512 500        (one line for each treasure taken)
//   end
//
// The last line tells a whole file from one cut short. Every fact but the
// treasures must be there exactly once, in any order; a value the game could
// never reach is refused, so that a damaged or hand-made file never starts a
// game the rules cannot play.
#include "rules/rules.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static std::string journeyFile;        // "" keeps no journey
static int journeyNew = 0;             // the file is not to be resumed
static int journeyKept = 0;            // writes go to the file from now on
static std::vector<int> takenTreasures;   // cell indices, in the order taken

static const char JOURNEY_FIRST_LINE[] = "Vale-6 journey";
static const char SET_ASIDE_SUFFIX[] = ".unusable";

// No value of a played game comes near this; a file that says more is not
// one the game wrote, and the rules' sums stay far from overflowing.
static const long long JOURNEY_MOST = 1000000000;

void useJourneyFile(const char* path, int newGame)
{
    journeyFile = path ? path : "";
    journeyNew = newGame;
}

void noteTreasureTaken(int x, int y)
{
    takenTreasures.push_back(y * MAP_SIDE + x);
}

void forgetJourney()
{
    takenTreasures.clear();
    journeyKept = 0;
}

// --- writing ------------------------------------------------------------------

static const char* monsterName(int kind)
{
    return kind >= 0 && kind < TILE_CATALOGUE_SIZE ? tileCatalogue[kind].name : "unknown";
}

std::string journeyText()
{
    char line[160];
    std::string text;
    auto add = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        text += line;
        text += '\n';
    };
    add("%s %d", JOURNEY_FIRST_LINE, (int)JOURNEY_VERSION);
    add("day %d", game.day);
    add("time %d:%02d", game.hour, game.minute);
    add("place %d %d", game.playerX, game.playerY);
    add("hit-points %d of %d", game.playerHp, game.playerMaxHp);
    add("gold %d", game.gold);
    add("attack %d", game.attack);
    add("defense %d", game.defense);
    const char* slain = game.dragonSlain[DRAGON_BLUE]
                            ? (game.dragonSlain[DRAGON_GREEN] ? "blue green" : "blue")
                            : (game.dragonSlain[DRAGON_GREEN] ? "green" : "none");
    add("dragons-slain %s", slain);
    add("town-menu %s %d", game.inTown ? "open" : "closed", game.townChoice);
    add("shop-menu %s %d", game.inShop ? "open" : "closed", game.shopChoice);
    if (!game.inCombat)
        add("%s", "fight none");
    else if (game.monsterKind == 0)
        add("fight dragon %d", game.monsterHp);
    else
        add("fight %s %d %d %d", monsterName(game.monsterKind), game.monsterHp, game.monsterAttack,
            game.monsterDefense);
    add("fight-choice %d", game.combatChoice);
    add("defending %d", game.defending);
    for (const char* message : game.messageLines)
        add("message %s", message);
    for (int cell : takenTreasures)
        add("treasure-taken %d %d", cell % MAP_SIDE, cell / MAP_SIDE);
    add("%s", "end");
    return text;
}

void keepJourney()
{
    if (!journeyKept || journeyFile.empty() || game.gameOver)
        return;
    std::string text = journeyText();
    if (const char* why = replaceFileSafely(journeyFile.c_str(), text.data(), text.size())) {
        std::printf("Your journey was not saved to %s: %s\n", journeyFile.c_str(), why);
        std::fflush(stdout);
        return;
    }
    platform.keepSavedFile(journeyFile.c_str());
}

void endJourney()
{
    if (!journeyKept || journeyFile.empty())
        return;
    journeyKept = 0;
    unlink(journeyFile.c_str());
    platform.keepSavedFile(journeyFile.c_str());
}

// --- reading ------------------------------------------------------------------

// The words of a line after its name, split at single spaces.
static std::vector<std::string> wordsOf(const std::string& rest)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t space = rest.find(' ', start);
        if (space == std::string::npos)
            space = rest.size();
        words.push_back(rest.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

// A whole number from least to most, written plainly: an optional minus and
// at most ten digits, nothing else.
static int readNumber(const std::string& word, long long least, long long most, int* into)
{
    size_t k = word.size() > 0 && word[0] == '-' ? 1 : 0;
    if (word.size() == k || word.size() - k > 10)
        return 0;
    long long value = 0;
    for (size_t i = k; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return 0;
        value = value * 10 + (word[i] - '0');
    }
    if (k)
        value = -value;
    if (value < least || value > most)
        return 0;
    *into = (int)value;
    return 1;
}

// The facts of a journey as they are read; applied to the game only once
// every line was read and checked.
struct JourneyRead {
    GameState state;
    std::vector<int> treasures;
    int messages;
    std::string fightKind;   // "none", "dragon" or a slime's name
};

// Each line kind: its name, whether it may come more than once, and how its
// words are read. A reader returns "" or why the line is impossible.
typedef std::string (*LineReader)(const std::vector<std::string>& words, const std::string& rest, JourneyRead& j);

static std::string impossible(const std::string& name, const std::string& rest)
{
    return "its line \"" + name + " " + rest + "\" is impossible";
}

static std::string readDay(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 1, JOURNEY_MOST, &j.state.day) ? "" : "?";
}

static std::string readTime(const std::vector<std::string>& w, const std::string& rest, JourneyRead& j)
{
    size_t colon = rest.find(':');
    if (w.size() != 1 || colon == std::string::npos || rest.size() - colon != 3)
        return "?";
    if (!readNumber(rest.substr(0, colon), 0, 23, &j.state.hour))
        return rest + " is no time of the day";
    return readNumber(rest.substr(colon + 1), 0, 59, &j.state.minute) ? "" : rest + " is no time of the day";
}

static std::string readPlace(const std::vector<std::string>& w, const std::string& rest, JourneyRead& j)
{
    int x, y;
    if (w.size() != 2 || !readNumber(w[0], -JOURNEY_MOST, JOURNEY_MOST, &x)
        || !readNumber(w[1], -JOURNEY_MOST, JOURNEY_MOST, &y))
        return "?";
    if (x < 0 || x >= MAP_SIDE || y < 0 || y >= MAP_SIDE)
        return "the place " + rest + " is off the map";
    j.state.playerX = x;
    j.state.playerY = y;
    return "";
}

static std::string readHitPoints(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    if (w.size() != 3 || w[1] != "of" || !readNumber(w[0], -JOURNEY_MOST, JOURNEY_MOST, &j.state.playerHp)
        || !readNumber(w[2], 1, JOURNEY_MOST, &j.state.playerMaxHp))
        return "?";
    if (j.state.playerHp > j.state.playerMaxHp)
        return "its " + w[0] + " hit points are more than the most, " + w[2];
    if (j.state.playerHp <= 0)
        return "the player has no hit points left";
    return "";
}

static std::string readGold(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 0, JOURNEY_MOST, &j.state.gold) ? "" : "?";
}

static std::string readAttack(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 0, JOURNEY_MOST, &j.state.attack) ? "" : "?";
}

static std::string readDefense(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 0, JOURNEY_MOST, &j.state.defense) ? "" : "?";
}

static std::string readDragons(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    if (w.size() == 1 && w[0] == "none")
        return "";
    for (const std::string& name : w) {
        int k = name == "blue" ? DRAGON_BLUE : name == "green" ? DRAGON_GREEN : -1;
        if (k < 0)
            return "?";
        if (j.state.dragonSlain[k])
            return "the " + name + " dragon is slain twice";
        j.state.dragonSlain[k] = 1;
    }
    return "";
}

static std::string readMenu(const std::vector<std::string>& w, int topLine, int* open, int* choice)
{
    if (w.size() != 2 || (w[0] != "open" && w[0] != "closed") || !readNumber(w[1], 0, topLine, choice))
        return "?";
    *open = w[0] == "open";
    return "";
}

static std::string readTownMenu(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return readMenu(w, TOWN_TOP_LINE, &j.state.inTown, &j.state.townChoice);
}

static std::string readShopMenu(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return readMenu(w, SHOP_TOP_LINE, &j.state.inShop, &j.state.shopChoice);
}

static std::string readFight(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    GameState& s = j.state;
    j.fightKind = w[0];
    s.inCombat = w[0] != "none";
    if (w[0] == "none")
        return w.size() == 1 ? "" : "?";
    if (w[0] == "dragon") {
        // The dragon's other values come from its table once the place is known.
        s.monsterKind = 0;
        return w.size() == 2 && readNumber(w[1], 0, JOURNEY_MOST, &s.monsterHp) ? "" : "?";
    }
    s.monsterKind = -1;
    for (int kind = TILE_SLIME_GREEN; kind <= TILE_SLIME_BLUE; ++kind)
        if (w[0] == tileCatalogue[kind].name)
            s.monsterKind = kind;
    // A standing monster has 0 hit points or more: below 0 it is slain.
    if (s.monsterKind < 0 || w.size() != 4 || !readNumber(w[1], 0, JOURNEY_MOST, &s.monsterHp)
        || !readNumber(w[2], 0, JOURNEY_MOST, &s.monsterAttack)
        || !readNumber(w[3], 0, JOURNEY_MOST, &s.monsterDefense))
        return "?";
    return "";
}

static std::string readFightChoice(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 0, COMBAT_TOP_LINE, &j.state.combatChoice) ? "" : "?";
}

static std::string readDefending(const std::vector<std::string>& w, const std::string&, JourneyRead& j)
{
    return w.size() == 1 && readNumber(w[0], 0, 1, &j.state.defending) ? "" : "?";
}

// The game's own lines are plain printable text of at most 99 characters.
static std::string readMessage(const std::vector<std::string>&, const std::string& rest, JourneyRead& j)
{
    if (j.messages >= 3)
        return "it has more than three message lines";
    if (rest.size() >= sizeof game.messageLines[0])
        return "a message line is longer than the panel holds";
    for (char c : rest)
        if (c < ' ' || c > '~')
            return "a message line holds a character the game never writes";
    std::memcpy(j.state.messageLines[j.messages], rest.c_str(), rest.size() + 1);
    j.messages += 1;
    return "";
}

static std::string readTreasure(const std::vector<std::string>& w, const std::string& rest, JourneyRead& j)
{
    int x, y;
    if (w.size() != 2 || !readNumber(w[0], -JOURNEY_MOST, JOURNEY_MOST, &x)
        || !readNumber(w[1], -JOURNEY_MOST, JOURNEY_MOST, &y))
        return "?";
    if (x < 0 || x >= MAP_SIDE || y < 0 || y >= MAP_SIDE)
        return "a treasure taken at " + rest + " is off the map";
    j.treasures.push_back(y * MAP_SIDE + x);
    return "";
}

struct JourneyLine {
    const char* name;
    int repeats;   // treasures and messages come more than once
    LineReader read;
};

static const JourneyLine journeyLines[] = {
    {"day", 0, readDay},
    {"time", 0, readTime},
    {"place", 0, readPlace},
    {"hit-points", 0, readHitPoints},
    {"gold", 0, readGold},
    {"attack", 0, readAttack},
    {"defense", 0, readDefense},
    {"dragons-slain", 0, readDragons},
    {"town-menu", 0, readTownMenu},
    {"shop-menu", 0, readShopMenu},
    {"fight", 0, readFight},
    {"fight-choice", 0, readFightChoice},
    {"defending", 0, readDefending},
    {"message", 1, readMessage},
    {"treasure-taken", 1, readTreasure},
};
enum { JOURNEY_LINE_KINDS = sizeof journeyLines / sizeof journeyLines[0] };

// The lines of text, without their line ends; a file written on another
// system may end its lines with "\r\n".
static std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// What the whole journey must hold together, and what it must find in the
// world: checked once every line is read.
static std::string checkJourney(JourneyRead& j)
{
    GameState& s = j.state;
    if (j.messages != 3)
        return "it has fewer than three message lines";
    if (s.inShop && !s.inTown)
        return "its shop is open outside a town";
    if (j.fightKind == "dragon") {
        int dragon = dragonAt(s.playerX, s.playerY);
        if (dragon < 0)
            return "it fights a dragon away from the dragons' cells";
        if (s.monsterHp > dragons[dragon].hp)
            return "its dragon has more hit points than a dragon ever has";
        s.monsterAttack = dragons[dragon].attack;
        s.monsterDefense = dragons[dragon].defense;
    }
    s.dragonsLeft = DRAGON_COUNT - s.dragonSlain[DRAGON_BLUE] - s.dragonSlain[DRAGON_GREEN];
    if (s.dragonsLeft <= 0)
        return "both dragons are slain: that journey has ended";
    // The player's cell must still be one the player could stand on: the
    // world may have been edited since (a treasure taken is plain ground).
    int cell = getTile(s.playerX, s.playerY);
    for (int taken : j.treasures)
        if (taken == s.playerY * MAP_SIDE + s.playerX && cell == TILE_TREASURE)
            cell = TILE_PLAIN1;
    if (s.terrainBlocks && !isWalkable(cell)) {
        char where[64];
        std::snprintf(where, sizeof where, "%d %d", s.playerX, s.playerY);
        return std::string("the player's cell ") + where + " can no longer be entered";
    }
    return "";
}

std::string readJourney(const std::string& text)
{
    std::vector<std::string> lines = linesOf(text);
    char first[64];
    std::snprintf(first, sizeof first, "%s %d", JOURNEY_FIRST_LINE, (int)JOURNEY_VERSION);
    if (lines.empty() || lines[0].compare(0, sizeof JOURNEY_FIRST_LINE - 1, JOURNEY_FIRST_LINE) != 0)
        return "it is not a journey of Vale-6";
    if (lines[0] != first)
        return "it is a journey of another version of the game (\"" + lines[0] + "\")";

    // The writer ends every line, the last one too: a file that stops inside
    // a line was cut short (an "end" typed by hand without its line end is
    // whole all the same).
    if (text.back() != '\n' && lines.back() != "end")
        return "it is cut short";

    JourneyRead j;
    j.state = game;
    j.state.dragonSlain[DRAGON_BLUE] = 0;
    j.state.dragonSlain[DRAGON_GREEN] = 0;
    j.messages = 0;
    j.fightKind = "none";
    int seen[JOURNEY_LINE_KINDS] = {};
    size_t endLine = 0;
    for (size_t n = 1; n < lines.size() && !endLine; ++n) {
        const std::string& line = lines[n];
        if (line == "end") {
            endLine = n;
            break;
        }
        size_t space = line.find(' ');
        std::string name = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        int kind = -1;
        for (int k = 0; k < JOURNEY_LINE_KINDS; ++k)
            if (name == journeyLines[k].name)
                kind = k;
        if (kind < 0)
            return "its line " + std::to_string(n + 1) + " is not part of a journey";
        if (seen[kind] && !journeyLines[kind].repeats)
            return "it has two " + name + " lines";
        seen[kind] = 1;
        std::string why = journeyLines[kind].read(wordsOf(rest), rest, j);
        if (why == "?")
            return impossible(name, rest);
        if (!why.empty())
            return why;
    }
    if (!endLine)
        return "it is cut short";
    for (size_t n = endLine + 1; n < lines.size(); ++n)
        if (!lines[n].empty())
            return "it goes on after its end";
    for (int k = 0; k < JOURNEY_LINE_KINDS; ++k)
        if (!seen[k] && !journeyLines[k].repeats)
            return std::string("it has no ") + journeyLines[k].name + " line";
    std::string why = checkJourney(j);
    if (!why.empty())
        return why;

    // Whole and possible: the game goes on from here. The clock's fraction
    // of a minute starts again, as the frames' elapsed time does.
    game = j.state;
    takenTreasures.clear();
    for (int cell : j.treasures) {
        int x = cell % MAP_SIDE, y = cell / MAP_SIDE;
        if (getTile(x, y) != TILE_TREASURE)
            continue;   // gone already: the world was saved without it
        setTile(x, y, TILE_PLAIN1);
        takenTreasures.push_back(cell);
    }
    return "";
}

// --- at start-up ----------------------------------------------------------------

// The file's text, or why it cannot be read. A journey is a few hundred
// bytes; a file much larger than any journey is not one.
static const char* readJourneyFile(const std::string& path, std::string* text, int* missing)
{
    enum { JOURNEY_MOST_BYTES = 1 << 20 };
    *missing = 0;
    int fd = openRegularFile(path.c_str());
    if (fd < 0) {
        *missing = errno == ENOENT;
        return std::strerror(errno);
    }
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int error = errno;
            close(fd);
            return std::strerror(error);
        }
        if (got == 0)
            break;
        text->append(chunk, (size_t)got);
        if (text->size() > JOURNEY_MOST_BYTES) {
            close(fd);
            return "it is far larger than a journey";
        }
    }
    close(fd);
    return nullptr;
}

void resumeJourney()
{
    takenTreasures.clear();
    journeyKept = 0;
    if (journeyFile.empty())
        return;
    journeyKept = 1;
    if (journeyNew)
        return;
    std::string text;
    int missing;
    std::string why;
    if (const char* unread = readJourneyFile(journeyFile, &text, &missing)) {
        if (missing)
            return;   // no journey yet: a new game, as on the first start
        why = unread;
    } else {
        why = readJourney(text);
        if (why.empty())
            return;
    }
    std::string aside = journeyFile + SET_ASIDE_SUFFIX;
    if (std::rename(journeyFile.c_str(), aside.c_str()) == 0)
        std::printf("The journey in %s cannot go on (%s); it is kept as %s and a new game starts.\n",
                    journeyFile.c_str(), why.c_str(), aside.c_str());
    else
        std::printf("The journey in %s cannot go on (%s); a new game starts.\n", journeyFile.c_str(),
                    why.c_str());
    std::fflush(stdout);
}
