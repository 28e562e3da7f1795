// The journey's file: what it keeps of a game, which files it refuses and
// why, and when the game writes, resumes, sets aside and removes it.
#include "rules/rules.h"
#include "testGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A small world: plain ground around the start, the town of Brighton one
// cell left, a treasure two cells right, forest above, the blue dragon's
// cell walkable and mountains below the start.
void makeWorld()
{
    // Covers x 500..519 and y 495..504. The plain goes down first because the special cells below
    // are set on top of it.
    for (int x = 500; x < 520; ++x)
        for (int y = 495; y < 505; ++y)
            setTile(x, y, TILE_PLAIN1);
    setTile(509, 499, TILE_TOWN);
    setTile(512, 499, TILE_TREASURE);
    setTile(513, 499, TILE_TREASURE);
    setTile(510, 500, TILE_FOREST);
    setTile(510, 498, TILE_MOUNTAINS);
    setTile(game.blueDragonX, game.blueDragonY, TILE_PLAIN2);
}

// The reset has to come first: makeWorld reads the blue dragon's position from game and changes
// tiles that a later reset could put back.
void freshGame()
{
    resetGame();
    makeWorld();
}

// A journey as the game writes it, one line per entry, to be changed by a
// case and joined again.
const std::vector<std::string> wholeJourney = {
    "Vale-6 journey 1",
    "day 3",
    "time 14:05",
    "place 511 499",
    "hit-points 7 of 12",
    "gold 120",
    "attack 4",
    "defense 2",
    "dragons-slain green",
    "town-menu closed 1",
    "shop-menu closed 3",
    "fight slime-red 5 4 2",
    "fight-choice 0",
    "defending 1",
    "message Your attack missed  --  Monster's attack missed",
    "message You have found 30 peices of gold",
    "message Welcome to Ember Vale !!",
    "treasure-taken 512 499",
    "end",
};

// Ends the last line with a newline too, so the text closes with "end" and a line feed, which the
// cases that cut the file rely on.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The journey with the line that starts with `name ` replaced by `line`
// (removed when line is empty).
std::string with(const std::string& name, const std::string& line)
{
    // The space after the name keeps "fight" from matching "fight-choice 0". A name may run into
    // the line's value, as in "message Welcome", to pick one of several message lines. The
    // replacement may hold a newline, which is how cases add an extra line at a chosen place.
    std::vector<std::string> lines;
    for (const std::string& l : wholeJourney)
        if (l.compare(0, name.size() + 1, name + " ") != 0 && l != name)
            lines.push_back(l);
        else if (!line.empty())
            lines.push_back(line);
    return joined(lines);
}

std::string without(const std::string& name)
{
    return with(name, "");
}

// A missing file gives an empty string, so a check on its contents fails with a message and does
// not throw. Binary mode keeps line ends and odd bytes as they are.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of the names is unspecified, so a comparison with a list is sound only while the
// folder holds at most one entry.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// lstat does not follow links and accepts any kind of entry, so a directory or a dangling link at
// the path counts as existing too.
bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

}   // namespace

TEST(JourneyFile, AWholeJourneyResumesEveryValue)
{
    freshGame();
    // readJourney returns the reason for a refusal, and an empty string means that the journey was
    // taken over. Nothing below makes sense without that, hence the ASSERT.
    ASSERT_EQ(readJourney(joined(wholeJourney)), "");
    EXPECT_EQ(game.day, 3);
    EXPECT_EQ(game.hour, 14);
    EXPECT_EQ(game.minute, 5);
    EXPECT_EQ(game.playerX, 511);
    EXPECT_EQ(game.playerY, 499);
    EXPECT_EQ(game.playerHp, 7);
    EXPECT_EQ(game.playerMaxHp, 12);
    EXPECT_EQ(game.gold, 120);
    EXPECT_EQ(game.attack, 4);
    EXPECT_EQ(game.defense, 2);
    EXPECT_EQ(game.dragonSlain[DRAGON_BLUE], 0);
    EXPECT_EQ(game.dragonSlain[DRAGON_GREEN], 1);
    // Has no line of its own in the file: with two dragons and the green one slain, one is left.
    EXPECT_EQ(game.dragonsLeft, 1);
    EXPECT_EQ(game.inTown, 0);
    EXPECT_EQ(game.townChoice, 1);
    EXPECT_EQ(game.inShop, 0);
    EXPECT_EQ(game.shopChoice, 3);
    EXPECT_EQ(game.inCombat, 1);
    // The line "fight slime-red 5 4 2" holds the kind, then hit points, attack and defense in that
    // order.
    EXPECT_EQ(game.monsterKind, TILE_SLIME_RED);
    EXPECT_EQ(game.monsterHp, 5);
    EXPECT_EQ(game.monsterAttack, 4);
    EXPECT_EQ(game.monsterDefense, 2);
    EXPECT_EQ(game.combatChoice, 0);
    EXPECT_EQ(game.defending, 1);
    EXPECT_STREQ(game.messageLines[0], "Your attack missed  --  Monster's attack missed");
    EXPECT_STREQ(game.messageLines[2], "Welcome to Ember Vale !!");
    // The treasure taken is gone from the world again; the other one stays.
    EXPECT_EQ(getTile(512, 499), TILE_PLAIN1);
    EXPECT_EQ(getTile(513, 499), TILE_TREASURE);
    // What does not belong to the journey keeps its start value.
    EXPECT_EQ(game.editCursorX, -1);
    EXPECT_EQ(game.pointerX, 320.0f);
    EXPECT_EQ(game.gameOver, 0);
}

// Each case: the file's text and what reading it must give, the reason's
// words or, for "", a journey that goes on.
TEST(JourneyFile, RefusesWhatTheGameCouldNeverHaveWritten)
{
    // The reason is only a part of the expected message, looked up with find, so a case can name
    // the telling words and leave the rest of the sentence free.
    struct Case {
        std::string what;
        std::string text;
        std::string reason;
    };
    std::vector<Case> cases = {
        {"whole", joined(wholeJourney), ""},
        {"x off the map", with("place", "place 1000 499"), "the place 1000 499 is off the map"},
        {"y off the map", with("place", "place 511 1000"), "the place 511 1000 is off the map"},
        {"x below the map", with("place", "place -1 499"), "off the map"},
        {"hit points above the most", with("hit-points", "hit-points 13 of 12"),
         "its 13 hit points are more than the most, 12"},
        {"no hit points", with("hit-points", "hit-points 0 of 12"), "no hit points left"},
        {"hour 24", with("time", "time 24:00"), "24:00 is no time of the day"},
        {"minute 60", with("time", "time 23:60"), "23:60 is no time of the day"},
        {"a dragon slain twice", with("dragons-slain", "dragons-slain green green"),
         "the green dragon is slain twice"},
        {"both dragons slain", with("dragons-slain", "dragons-slain blue green"), "both dragons are slain"},
        {"an unknown dragon", with("dragons-slain", "dragons-slain red"), "impossible"},
        {"negative gold", with("gold", "gold -1"), "its line \"gold -1\" is impossible"},
        {"gold no number", with("gold", "gold 12x"), "impossible"},
        {"gold beyond any game", with("gold", "gold 99999999999"), "impossible"},
        {"day 0", with("day", "day 0"), "impossible"},
        {"a wrong version", with("Vale-6 journey", "Vale-6 journey 2"), "another version"},
        {"not a journey", "mymap\n", "it is not a journey of Vale-6"},
        {"empty", "", "it is not a journey of Vale-6"},
        {"cut short", joined(wholeJourney).substr(0, joined(wholeJourney).size() / 2), "it is cut short"},
        {"cut in its last line", joined(wholeJourney).substr(0, joined(wholeJourney).size() - 3),
         "it is cut short"},
        {"more after its end", joined(wholeJourney) + "gold 5\n", "it goes on after its end"},
        {"an unknown line", with("defending", "defending 1\nweather rain"), "line 15 is not part of a journey"},
        {"a line twice", with("gold", "gold 5\ngold 6"), "it has two gold lines"},
        {"the shop open outside a town", with("shop-menu", "shop-menu open 3"), "shop is open outside a town"},
        {"a menu line beyond the menu", with("town-menu", "town-menu open 3"), "impossible"},
        {"an unknown monster", with("fight", "fight slime-pink 5 4 2"), "impossible"},
        {"a slain monster", with("fight", "fight slime-red -1 4 2"), "impossible"},
        {"a dragon fight away from the dragons", with("fight", "fight dragon 400"), "away from the dragons"},
        {"four message lines", with("defending", "defending 1\nmessage one more"), "more than three"},
        {"two message lines", with("message You have found", ""), "fewer than three"},
        {"a message with a tab", with("message Welcome", "message Welcome\tback"), "character"},
        {"a treasure off the map", with("treasure-taken", "treasure-taken 512 -3"), "off the map"},
        // The world was saved from the editor after the treasure was taken:
        // nothing to take away, and the journey goes on.
        {"a taken treasure on a cell that holds none", with("treasure-taken", "treasure-taken 514 499"), ""},
        {"the player's cell not walkable", with("place", "place 510 498"),
         "the player's cell 510 498 can no longer be entered"},
        {"the player's cell off the world's land", with("place", "place 100 100"), "can no longer be entered"},
        {"the player on a treasure taken", with("place", "place 512 499"), ""},
        {"lines ending in CR LF", [] {
             std::string text;
             for (const std::string& line : wholeJourney)
                 text += line + "\r\n";
             return text;
         }(), ""},
    };
    // Adds one case for each line a journey must have. Message lines are counted in cases of their
    // own above, and treasure-taken is left out because a journey without a treasure taken has
    // none.
    for (const char* field : {"day", "time", "place", "hit-points", "gold", "attack", "defense",
                             "dragons-slain", "town-menu", "shop-menu", "fight", "fight-choice",
                             "defending"})
        cases.push_back({std::string("no ") + field + " line", without(field),
                         std::string("it has no ") + field + " line"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case: an accepted journey changes the game and takes a treasure off the
        // map, which would spoil the next case.
        freshGame();
        GameState before = game;
        std::string reason = readJourney(c.text);
        // An accepted journey has rightly changed the game, so the check for an untouched state
        // below must be skipped.
        if (c.reason.empty()) {
            EXPECT_EQ(reason, "");
            continue;
        }
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // A refused journey changes nothing.
        EXPECT_EQ(std::memcmp(&before, &game, sizeof game), 0);
        // The map is not part of GameState and needs its own check. The journey lists this
        // treasure as taken, so finding it still there shows that a refused file had not been half
        // applied.
        EXPECT_EQ(getTile(512, 499), TILE_TREASURE);
    }
}

TEST(JourneyFile, TheGameReadsBackWhatItWrites)
{
    // Each play function brings a fresh game into a state worth saving; the loop then writes it,
    // reads it into another fresh game and compares the two.
    struct Case {
        const char* what;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"a new game", [] {}},
        {"in the shop", [] {
             // 509 499 is the town cell of makeWorld. The player has to stand there, as a journey
             // with an open shop outside a town is refused.
             game.playerX = 509;
             game.inTown = 1;
             game.inShop = 1;
             game.shopChoice = 6;
             game.townChoice = TOWN_BUY;
         }},
        {"fighting the blue dragon", [] {
             // A dragon fight is accepted only at the dragons, so the player is moved to the cell
             // first.
             game.playerX = game.blueDragonX;
             game.playerY = game.blueDragonY;
             startDragonFight(DRAGON_BLUE);
             game.monsterHp = 0;   // the 'k' key: at 0 it still stands
             game.dragonSlain[DRAGON_GREEN] = 1;
             // The count is kept in step with dragonSlain by hand, because the reader works it out
             // from the slain dragons and the comparison would differ otherwise.
             game.dragonsLeft = 1;
         }},
        {"a treasure taken and a slime met", [] {
             game.attack = 3;
             // Two steps right lead from 510 to 512, the first treasure, so that the file gets a
             // treasure-taken line.
             takeOverlandTurn(1, 0);
             takeOverlandTurn(1, 0);
             // Sets the fight by hand over whatever the two turns rolled, so the saved state does
             // not depend on chance.
             game.inCombat = 1;
             game.monsterKind = TILE_SLIME_BLUE;
             game.monsterHp = 9;
             game.monsterAttack = 3;
             game.monsterDefense = 1;
             // A very long game at the last minute of a day: a large day number and the highest
             // hour and minute have to survive the round trip.
             game.day = 999999;
             game.hour = 23;
             game.minute = 59;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshGame();
        c.play();
        // State, text and map are all copied before the next freshGame, which wipes the first two
        // sources and puts the treasures back on the map.
        GameState played = game;
        std::string text = journeyText();
        std::vector<uint8_t> playedMap(mapTiles, mapTiles + MAP_CELLS);

        freshGame();
        // The world holds both treasures again at this point, so the map can match the played one
        // only if reading takes the collected one away.
        ASSERT_EQ(readJourney(text), "") << text;
        // Only the clock's fraction of a minute and the frame times start anew.
        game.secondAccumulator = played.secondAccumulator;
        game.lastTickMs = played.lastTickMs;
        game.previousTickMs = played.previousTickMs;
        // The journey has no line for the pointer's place in the world either, so these fields are
        // levelled like the times. A new field that is not saved on purpose must be added to this
        // list, or the byte comparison below fails.
        game.pointerWorldX = played.pointerWorldX;
        game.pointerWorldY = played.pointerWorldY;
        game.pointerCellX = played.pointerCellX;
        game.pointerCellY = played.pointerCellY;
        // The message lines are compared as texts: what lies after a line's
        // end in its buffer is no part of the game.
        for (int k = 0; k < 3; ++k) {
            EXPECT_STREQ(game.messageLines[k], played.messageLines[k]);
            // Once the texts are found equal, the whole buffer is copied so that leftover bytes
            // after the terminator cannot upset the comparison.
            std::memcpy(game.messageLines[k], played.messageLines[k], sizeof game.messageLines[k]);
        }
        EXPECT_EQ(std::memcmp(&played, &game, sizeof game), 0) << text;
        EXPECT_TRUE(std::equal(playedMap.begin(), playedMap.end(), mapTiles)) << "the treasures differ";
        // Writing the resumed game again must give the same text, so repeated saving and resuming
        // does not drift.
        EXPECT_EQ(journeyText(), text);
    }
}

// --- the file over a game's life ----------------------------------------------

class JourneyRun : public ::testing::Test {
protected:
    // Must stay declared before file: members are initialised in the order of their declaration,
    // and file is built from folder.
    std::string folder = testFolder("journey");
    std::string file = folder + "/journey.txt";

    void SetUp() override { freshGame(); }
    void TearDown() override
    {
        // Switches the file off, as a null path means that no journey is written. Without this,
        // later tests in the same process would go on writing to this case's path.
        useJourneyFile(nullptr, 0);
        forgetJourney();
    }

    // resumeJourney's console output.
    std::string resume()
    {
        // The capture has to be ended by GetCapturedStdout before another one starts, so both
        // calls stay together in this helper.
        testing::internal::CaptureStdout();
        resumeJourney();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(JourneyRun, WithoutAFileNothingIsWritten)
{
    useJourneyFile(nullptr, 0);
    EXPECT_EQ(resume(), "");
    // Resting and keepJourney both write when a file is in use, as the next test shows; here they
    // must leave the folder empty.
    game.inTown = 1;
    game.townChoice = TOWN_REST;
    chooseTownItem();
    keepJourney();
    EXPECT_TRUE(filesIn(folder).empty());
}

TEST_F(JourneyRun, AFirstStartIsANewGameAndRestsPurchasesAndFightsAreKept)
{
    useJourneyFile(file.c_str(), 0);
    // A missing file is the normal first start: no message is printed, and no file is made until
    // something worth keeping happens.
    EXPECT_EQ(resume(), "");
    EXPECT_FALSE(exists(file));

    game.playerX = 509;
    game.inTown = 1;
    game.townChoice = TOWN_REST;
    chooseTownItem();
    EXPECT_NE(slurp(file).find("time 19:00\n"), std::string::npos) << slurp(file);

    // Enough for one club and no more: 60 - 50 leaves 10, which the file must show, and makes the
    // second purchase below fail.
    game.gold = 60;
    game.inTown = game.inShop = 1;
    game.shopChoice = 5;   // Club, 50 gold
    buyShopItem();
    EXPECT_NE(slurp(file).find("attack 4\n"), std::string::npos);
    EXPECT_NE(slurp(file).find("gold 10\n"), std::string::npos);

    // A refused purchase changes nothing and writes nothing.
    unlink(file.c_str());
    buyShopItem();
    EXPECT_FALSE(exists(file));

    game.inShop = game.inTown = 0;
    game.inCombat = 1;
    game.monsterKind = TILE_SLIME_GREEN;
    game.monsterHp = -1;   // falls to the next blow, whatever it does
    // With -1 hit points and a defense of -100 the result does not hang on the draws, so the test
    // needs no seed.
    game.monsterDefense = -100;
    game.combatChoice = COMBAT_ATTACK;
    resolveCombatRound();
    ASSERT_EQ(game.inCombat, 0);
    EXPECT_NE(slurp(file).find("fight none\n"), std::string::npos) << slurp(file);
    // Compares the whole file with the state after the fight, which shows that the write came
    // after the last change of the round.
    EXPECT_EQ(slurp(file), journeyText());
    // Also shows that writing leaves no helper file behind in the folder.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"journey.txt"});
}

TEST_F(JourneyRun, DeathAndVictoryEndTheJourney)
{
    // The first pass dies, the second one wins. Both start from the same resumed journey, as the
    // end of the first pass removes the file.
    for (int victory = 0; victory <= 1; ++victory) {
        SCOPED_TRACE(victory);
        freshGame();
        std::string text = joined(wholeJourney);
        writeBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
        useJourneyFile(file.c_str(), 0);
        ASSERT_EQ(resume(), "");
        // The saved amount, not a new game's 10: it proves that the journey was resumed and that
        // there is something to end.
        ASSERT_EQ(game.gold, 120);
        if (victory) {
            // The journey already counts the green dragon as slain, so beating the blue one leaves
            // none and wins the game. The slime fight that was resumed is simply replaced by this
            // one.
            game.playerX = game.blueDragonX;
            game.playerY = game.blueDragonY;
            startDragonFight(DRAGON_BLUE);
            game.monsterHp = -1;
            game.monsterDefense = -100;
            game.combatChoice = COMBAT_ATTACK;
            resolveCombatRound();
        } else {
            killPlayer();
        }
        EXPECT_EQ(game.gameOver, 1);
        EXPECT_FALSE(exists(file));
        keepJourney();   // the quit key after the end
        EXPECT_FALSE(exists(file));
    }
}

TEST_F(JourneyRun, ANewGameLeavesTheOldJourneyUntilItsFirstWrite)
{
    std::string text = joined(wholeJourney);
    writeBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
    // The second argument asks for a new game although a journey exists.
    useJourneyFile(file.c_str(), 1);
    EXPECT_EQ(resume(), "");
    // Day 1 and 10 gold are a new game's values; the file on disk still says day 3 and 120 gold
    // until keepJourney replaces it.
    EXPECT_EQ(game.day, 1);
    EXPECT_EQ(game.gold, 10);
    EXPECT_EQ(slurp(file), text);
    keepJourney();
    EXPECT_NE(slurp(file).find("day 1\n"), std::string::npos);
    EXPECT_NE(slurp(file).find("gold 10\n"), std::string::npos);
}

TEST_F(JourneyRun, AJourneyThatCannotGoOnIsSetAsideWithOneLine)
{
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // One case for each way to fail: an impossible value, a valid journey whose cell the world no
    // longer lets the player enter, and a file that is no text at all.
    const Case cases[] = {
        {"hour 24", with("time", "time 24:00"), "24:00 is no time of the day"},
        {"walled in", with("place", "place 510 498"), "can no longer be entered"},
        {"binary", std::string("\x89PNG\r\n\x1a\n", 8), "not a journey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshGame();
        // From the second case on, the .unusable file of the case before is still in the folder,
        // so setting a file aside has to replace it.
        writeBytes(file, std::vector<uint8_t>(c.text.begin(), c.text.end()));
        useJourneyFile(file.c_str(), 0);
        std::string line = resume();
        std::string start = "The journey in " + file + " cannot go on (";
        std::string end = "); it is kept as " + file + ".unusable and a new game starts.\n";
        EXPECT_EQ(line.find(start), 0u) << line;
        // The first line feed is also the last character, so the message is exactly one line,
        // whatever the refused file contained.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        // Guards the substr below, whose start would wrap round to a huge number if the line were
        // shorter than end. Being strictly longer also means that there is a reason between the
        // brackets.
        ASSERT_GT(line.size(), start.size() + end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end);
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(game.day, 1);
        EXPECT_EQ(game.playerX, 510);
        EXPECT_FALSE(exists(file));
        // The refused file must be kept byte for byte, so the player loses nothing by the new
        // game.
        EXPECT_EQ(slurp(file + ".unusable"), c.text);
        // The new game's journey is kept from here on.
        keepJourney();
        EXPECT_EQ(slurp(file), journeyText());
        unlink(file.c_str());
    }
}

TEST_F(JourneyRun, AFileThatIsNoJourneyAtAllIsSetAside)
{
    // A directory at the path can be neither read as a journey nor overwritten by one. That
    // keepJourney succeeds further down shows that it was moved out of the way.
    ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
    useJourneyFile(file.c_str(), 0);
    std::string line = resume();
    EXPECT_NE(line.find("The journey in " + file + " cannot go on ("), std::string::npos) << line;
    EXPECT_EQ(game.day, 1);
    keepJourney();
    EXPECT_EQ(slurp(file), journeyText());
}

TEST(StartOptions, TheJourneyOptionsAreTakenOutAndTheRestLeftInOrder)
{
    // Writable arrays, since argv holds plain char pointers. The game's own options are mixed in
    // between foreign ones, so that closing the gaps and keeping the order are both tested.
    char program[] = "vale6", display[] = "-display", name[] = ":3", journey[] = "--journey=/tmp/j.txt",
         fresh[] = "--new-game", seed[] = "--seed=1234", other[] = "-iconic";
    char* argv[] = {program, display, journey, name, fresh, seed, other, nullptr};
    int argc = 7;
    takeStartOptions(&argc, argv);
    // Seven arguments less the three of the game. The ASSERT stops the test before it reads
    // entries that may not be there.
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "-display");
    EXPECT_STREQ(argv[2], ":3");
    EXPECT_STREQ(argv[3], "-iconic");
    // The closing null pointer has to move up along with the arguments, as code that walks argv to
    // its end depends on it.
    EXPECT_EQ(argv[4], nullptr);
    EXPECT_EQ(gameSeed(), 1234u);
    takeStartOptions(&argc, argv);   // none: the journey is forgotten again
    forgetJourney();
}
