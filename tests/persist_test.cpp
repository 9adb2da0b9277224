// The volume and score files: their one format and the moments they are read and written.
#include "persist/persist.h"
#include "support.h"

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace dromlin;
using testing_support::exists;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

TEST(FileFormat, WriterGivesSixSignificantDigitsAndTwoLineFeeds) {
    struct Case {
        float value;
        const char *bytes;
    };
    const Case cases[] = {
        {30, "30\n\n"},
        {42.5f, "42.5\n\n"},
        {100, "100\n\n"},
        {0, "0\n\n"},
        {-5, "-5\n\n"},
        {1234.5678f, "1234.57\n\n"},
        {123456.7f, "123457\n\n"},
        {1234567, "1.23457e+06\n\n"},
        {0.0001f, "0.0001\n\n"},
        {0.00001f, "1e-05\n\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatNumber(c.value), c.bytes) << c.value;
    }
}

TEST(FileFormat, ReaderAcceptsExactlyTheNumberGrammar) {
    struct Case {
        const char *text;
        float expected; // KEEP: the target keeps its value
    };
    const float KEEP = -777.0f;
    const std::string longDigits = "1" + std::string(399, '0'); // 1e399: beyond the range
    const std::string longFraction = "0." + std::string(390, '0') + "1";
    // Just over the tie between 16777216 and 16777218: a short reader would round to even.
    const std::string roundsUp = "16777217." + std::string(300, '0') + "1";
    const Case cases[] = {
        {"30\n\n", 30},
        {" \t\n\v\f\r42.5", 42.5f},
        {"+7", 7},
        {"-20", -20},
        {".5", 0.5f},
        {"5.", 5},
        {"-.25e1", -2.5f},
        {"1e", 1},
        {"1e+", 1},
        {"1E2", 100},
        {"2e-1x", 0.2f},
        {"55abc", 55},
        {"1.2.3", 1.2f},
        {"0x1p3", 0},
        {"12 34", 12},
        {"", KEEP},
        {"   ", KEEP},
        {"abc", KEEP},
        {".", KEEP},
        {"-", KEEP},
        {"+.e5", KEEP},
        {"e5", KEEP},
        {"inf", KEEP},
        {"-infinity", KEEP},
        {"nan", KEEP},
        {"1e50", KEEP},
        {"3.5e38", KEEP},
        {"-3.5e38", KEEP},
        {"3.4028234e38", 3.4028234e38f},
        {"1e-50", 0},
        {"1e-45", 1e-45f},
        {longDigits.c_str(), KEEP},
        {longFraction.c_str(), 0},
        {roundsUp.c_str(), 16777218.0f},
        // The number's double falls on the midpoint of two floats while the number does not:
        // a C library that rounds strtod's double again (newlib) would take the wrong one.
        {"16777217.000000001", 16777218.0f},
        {"3.4028235677973366e38", FLT_MAX}, // just below the largest float's midpoint
        {"7.00649232162408536e-46", 1.40129846e-45f},
        {"2.1019476964872256e-45", 1.40129846e-45f},
        {"1.000000059604644775390626", 1.00000012f},
        // And the midpoints themselves: to even.
        {"16777217", 16777216.0f},
        {"1.000000059604644775390625", 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text).substr(0, 40));
        float target = KEEP;
        const bool read = parseNumber(c.text, std::strlen(c.text), target);
        EXPECT_EQ(read, c.expected != KEEP);
        EXPECT_EQ(target, c.expected);
        EXPECT_FALSE(std::signbit(target) && target == 0); // "0x1p3" is plain 0
    }
}

TEST(FileFormat, ReaderStopsAtTheEndOfItsInput) {
    const char text[] = {'1', '2', '3', '4'};
    float target = 0;
    EXPECT_TRUE(parseNumber(text, 2, target)); // never looks past the length it is given
    EXPECT_EQ(target, 12);
    EXPECT_TRUE(parseNumber("7e5", 2, target));
    EXPECT_EQ(target, 7);
}

// Every form strtof takes, as glibc's correctly rounded strtof reads it, whole words only.
TEST(FileFormat, FloatWordsReadAsStrtofReadsThem) {
    std::vector<std::string> words = {"1",
                                      "-2.5",
                                      "+.5",
                                      "1e-50",
                                      "1e39",
                                      "-1e39",
                                      "3.4028236e38",
                                      "0x1p0",
                                      "0X1.8P3",
                                      "-0x.8p-1",
                                      "0x1.0000010000000001p0",
                                      "0x1.000001p0",
                                      "0x1.000003p0",
                                      "0x1.fffffffp127",
                                      "0x1.ffffffp127",
                                      "0x1p-149",
                                      "0x1p-150",
                                      "0x1.0000000001p-150",
                                      "0x3p-151",
                                      "0xABCdefp-20",
                                      "0x0p5",
                                      "-0x0",
                                      "0x1",
                                      "inf",
                                      "-INF",
                                      "Infinity",
                                      "nan",
                                      "-NaN",
                                      "nan(0x1)",
                                      "nan(abc_9)",
                                      "0x0000000000000000000000001p0",
                                      "0x123456789abcdef0123p-30"};
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s0x%llx.%llxp%d", i % 2 ? "-" : "",
                      static_cast<unsigned long long>(random()) << (random() % 32),
                      static_cast<unsigned long long>(random()),
                      static_cast<int>(random() % 400) - 250);
        words.push_back(text);
    }
    for (const std::string &word : words) {
        SCOPED_TRACE(word);
        float ours = 0.0f;
        ASSERT_TRUE(parseFloatWord(word, ours));
        const float theirs = std::strtof(word.c_str(), nullptr);
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours));
        } else {
            EXPECT_EQ(std::memcmp(&ours, &theirs, sizeof ours), 0) << ours << " " << theirs;
        }
    }
    for (const char *bad : {"", "1.5-3", "12e3e4", "1..2", "1e", "0x", "0x1p", "0xg", "in", "nanx",
                            "nan(", "nan(a b)", "infinit", " 1", "1 "}) {
        float value = 7.0f;
        EXPECT_FALSE(parseFloatWord(bad, value)) << bad;
    }
}

TEST(FileFormat, WrittenValuesReadBackToSixDigits) {
    struct Case {
        float value, back;
    };
    const Case cases[] = {{30, 30},           {42.5f, 42.5f}, {-5, -5}, {123456.7f, 123457},
                          {1234567, 1234570}, {1e30f, 1e30f}};
    for (const Case &c : cases) {
        const std::string bytes = formatNumber(c.value);
        float target = 0;
        ASSERT_TRUE(parseNumber(bytes.data(), bytes.size(), target));
        EXPECT_EQ(target, c.back);
    }
}

class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        clearGame();
        volume = 30;
    }
    void TearDown() override {
        clearGame();
        volume = 30;
    }
    testing_support::TempDir dir;
};

TEST_F(Files, NeitherFilePresent) {
    loadVolume();
    loadHighscore();
    EXPECT_EQ(volume, 30);
    EXPECT_EQ(highscore, 0);
    EXPECT_FALSE(exists("Dromlin.score")); // the first reset has score 0: nothing to save
    score = 61.5f;
    resetRound();
    saveNewHighscore();
    EXPECT_EQ(readFile("Dromlin.score"), "61.5\n\n");
    saveVolume();
    EXPECT_EQ(readFile("volume.setting"), "30\n\n");
}

TEST_F(Files, StoredValuesAreTakenWithoutARangeCheck) {
    struct Case {
        const char *bytes;
        float volume;
    };
    for (const Case &c : {Case{"250\n\n", 250}, Case{"-20\n\n", -20}, Case{"55abc", 55},
                          Case{"", 30}, Case{"x1", 30}, Case{"1e50\n\n", 30}}) {
        SCOPED_TRACE(c.bytes);
        volume = 30;
        writeFile("volume.setting", c.bytes);
        loadVolume();
        EXPECT_EQ(volume, c.volume);
    }
}

TEST_F(Files, NegativeBestScoreIsRewrittenAtStartUp) {
    writeFile("Dromlin.score", "-3\n\n");
    loadHighscore();
    EXPECT_EQ(highscore, 0);
    EXPECT_EQ(readFile("Dromlin.score"), "0\n\n");
}

TEST_F(Files, EqualScoreWritesNothing) {
    writeFile("Dromlin.score", "123457\n\n");
    loadHighscore();
    struct stat before;
    ASSERT_EQ(stat("Dromlin.score", &before), 0);
    score = 123456.9f; // does not beat the value read back
    resetRound();
    saveNewHighscore();
    score = 123457;
    resetRound();
    saveNewHighscore();
    EXPECT_EQ(highscore, 123457);
    struct stat after;
    ASSERT_EQ(stat("Dromlin.score", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Two games of one player in one folder: each saves its best when a round beats it. A later
// save never lowers what another game has stored since, and the game keeps its own best.
TEST_F(Files, ABestThatAnotherGameSavedIsNeverLowered) {
    struct Case {
        const char *stored; // what the file holds when this game saves, "" for no file
        float best;         // this game's new best, which it keeps
        const char *after;  // the file then
    };
    const Case cases[] = {
        {"354.8\n\n", 309.56f, "354.8\n\n"}, // another game's higher best stays
        {"100\n\n", 309.56f, "309.56\n\n"},  // a lower one is replaced
        {"", 61.5f, "61.5\n\n"},             // no file yet
        {"309\n\n", 308.999847f, "309\n\n"}, // its own best, as the file keeps it
        {"-3\n\n", 0.0f, "0\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        std::remove("Dromlin.score");
        if (c.stored[0] != '\0') {
            writeFile("Dromlin.score", c.stored);
        }
        highscore = c.best;
        saveHighscore();
        EXPECT_EQ(readFile("Dromlin.score"), c.after);
        EXPECT_EQ(highscore, c.best);
    }
}

// Another game holds the folder's lock (its save is slow, or it is somebody else's): the save
// waits for a later frame instead of stopping this one, and is made once the lock is let go.
TEST_F(Files, ASaveWaitsForAHeldLockWithoutStoppingTheFrame) {
    writeFile("Dromlin.score", "5\n\n");
    loadHighscore();
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int folder = open(".", O_RDONLY | O_DIRECTORY);
        char byte = 0;
        if (flock(folder, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1 ||
            read(release[0], &byte, 1) < 0) {
            _exit(1);
        }
        _exit(0);
    }
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // With the lock held, each frame's save returns at once (a wait here would hang the test)
    // and writes nothing.
    score = 50;
    resetRound();
    for (int frame = 0; frame < 30; ++frame) {
        saveNewHighscore();
    }
    EXPECT_EQ(readFile("Dromlin.score"), "5\n\n");
    EXPECT_EQ(highscore, 50);
    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    saveNewHighscore(); // the next frame's
    EXPECT_EQ(readFile("Dromlin.score"), "50\n\n");
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }
}

// The clean-up of stale temporaries happens only in the game's own folder: beside a target
// that a link leads to, in another folder, files of a temporary's name may be anybody's.
TEST_F(Files, OnlyTheGamesOwnTemporariesAreRemoved) {
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    writeFile("elsewhere/Dromlin.score", "5\n\n");
    ASSERT_EQ(symlink("elsewhere/Dromlin.score", "Dromlin.score"), 0);
    const char *theirs[] = {"elsewhere/Dromlin.score.new", "elsewhere/Dromlin.score.new.1",
                            "elsewhere/Dromlin.score.new.2", "elsewhere/Dromlin.score.new.3"};
    writeFile(theirs[0], "somebody's notes\n");
    writeFile(theirs[1], "7\n\n"); // as a save writes it, and still not the game's to remove
    writeFile(theirs[2], "");
    ASSERT_EQ(mkdir(theirs[3], 0755), 0);
    // In the game's own folder: only what a killed save of the game's leaves goes.
    writeFile("volume.setting", "40\n\n");
    writeFile("volume.setting.new.1", "41\n\n");   // a killed save's
    writeFile("volume.setting.new.2", "12\n\n\n"); // a number, but not as a save writes it
    loadHighscore();
    loadVolume();
    EXPECT_EQ(highscore, 5);
    for (const char *name : theirs) {
        EXPECT_TRUE(exists(name)) << name;
    }
    EXPECT_EQ(readFile(theirs[0]), "somebody's notes\n");
    EXPECT_FALSE(exists("volume.setting.new.1"));
    EXPECT_TRUE(exists("volume.setting.new.2"));
}

TEST_F(Files, FailedWritesLoseNothingInMemory) {
    // As root no file mode stops a write, so take the directory itself away.
    const std::string gone = dir.file("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    score = 99;
    resetRound();
    saveNewHighscore();
    EXPECT_EQ(highscore, 99);
    volume = 42.5f;
    saveVolume();
    EXPECT_EQ(volume, 42.5f);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_FALSE(exists("gone"));
}

// Where no save can reach the file (every temporary name taken by something that is not a
// file, or the folder gone), the player hears of it once, not every new best.
TEST_F(Files, ABestThatCannotBeSavedIsToldOnce) {
    for (const bool folderGone : {false, true}) {
        SCOPED_TRACE(folderGone ? "the folder gone" : "every temporary name taken");
        clearGame();
        testing_support::TempDir here;
        if (folderGone) {
            ASSERT_EQ(rmdir(here.path().c_str()), 0);
        } else {
            for (int n = 0; n < 8; ++n) {
                const std::string name = here.file("Dromlin.score.new." + std::to_string(n));
                ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
            }
        }
        keepFilesIn(here.path());
        testing::internal::CaptureStderr();
        loadHighscore();
        for (const float best : {120.0f, 130.0f, 140.0f}) {
            score = best;
            resetRound();
            saveNewHighscore();
        }
        const std::string said = testing::internal::GetCapturedStderr();
        keepFilesIn("");
        EXPECT_EQ(highscore, 140);
        EXPECT_EQ(said, "dromlin: the best score 120 could not be saved in \"" + here.path() +
                            "/Dromlin.score\"\n");
        EXPECT_FALSE(exists(here.file("Dromlin.score")));
    }
}

TEST_F(Files, WriteOverANonDirectoryPathFailsQuietly) {
    writeFile("plain", "x");
    writeNumberFile("plain/Dromlin.score", 5);
    EXPECT_EQ(readFile("plain"), "x");
}

TEST_F(Files, CrashBeforeTheRenameKeepsTheOldFile) {
    writeFile("Dromlin.score", "500\n\n");
    // The new bytes are complete on disk before the old file is touched...
    std::string temporary;
    ASSERT_TRUE(writeTemporary("Dromlin.score", 750, temporary));
    EXPECT_EQ(temporary.rfind("Dromlin.score.new.", 0), 0u) << temporary;
    EXPECT_EQ(readFile(temporary), "750\n\n");
    // ...so a power cut here leaves the old best score whole.
    EXPECT_EQ(readFile("Dromlin.score"), "500\n\n");
    // The next start reads the old value and removes the stale temporary, and the fixed-name
    // one of earlier versions.
    writeFile("Dromlin.score.new", "1\n\n");
    loadHighscore();
    EXPECT_EQ(highscore, 500);
    EXPECT_FALSE(exists(temporary));
    EXPECT_FALSE(exists("Dromlin.score.new"));
    writeNumberFile("Dromlin.score", 800);
    EXPECT_EQ(readFile("Dromlin.score"), "800\n\n");
}

TEST_F(Files, ScoreFileThatIsNotARegularFileIsSkipped) {
    ASSERT_EQ(mkdir("Dromlin.score", 0700), 0);
    highscore = 0;
    loadHighscore();
    EXPECT_EQ(highscore, 0);
    score = 10;
    resetRound();
    saveNewHighscore(); // cannot replace a directory: nothing written, nothing left behind
    EXPECT_EQ(highscore, 10);
    EXPECT_FALSE(exists("Dromlin.score.new"));
    ASSERT_EQ(rmdir("Dromlin.score"), 0);

    ASSERT_EQ(mkfifo("volume.setting", 0600), 0);
    loadVolume(); // must not block waiting for a writer
    EXPECT_EQ(volume, 30);
}

// ---- Saves where the game may write only some things, or nothing ----

// The player: an unprivileged user where the tests run as root (root may write any file, so
// permissions would prove nothing there), the tests' own user otherwise.
const bool ROOT = geteuid() == 0;
const uid_t PLAYER = ROOT ? 65534 : geteuid();
const gid_t PLAYER_GROUP = ROOT ? 65534 : getegid();

// In a child process: becomes the player, in dir (which must let the player in), or ends.
void becomePlayer(const std::string &dir) {
    if ((ROOT && (setgid(PLAYER_GROUP) != 0 || setuid(PLAYER) != 0)) || chdir(dir.c_str()) != 0) {
        _exit(3);
    }
}

// Runs body in a child process as the player, in dir; true when it ran to its end.
template <typename Body> bool asPlayer(const std::string &dir, Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
        becomePlayer(dir);
        body();
        _exit(0);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Hands a directory and everything in it, links included, to the player.
void giveToPlayer(const std::string &dir) {
    namespace fs = std::filesystem;
    ASSERT_EQ(chmod(fs::path(dir).parent_path().c_str(), 0711), 0); // let the player in
    ASSERT_EQ(lchown(dir.c_str(), PLAYER, PLAYER_GROUP), 0);
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        ASSERT_EQ(lchown(entry.path().c_str(), PLAYER, PLAYER_GROUP), 0) << entry.path();
    }
}

// Whether files can be handed to the player here: as root inside a user namespace (a rootless
// container, reprotest's variations) the player's user does not exist and lchown fails.
bool canGiveToPlayer(const std::string &dir) {
    if (!ROOT) {
        return true; // the player is the tests' own user: nothing to hand over
    }
    const std::string probe = dir + "/probe";
    testing_support::writeFile(probe, "");
    const bool can = lchown(probe.c_str(), PLAYER, PLAYER_GROUP) == 0;
    std::remove(probe.c_str());
    return can;
}

bool isLink(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

mode_t modeOf(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Temporaries that another save holds: made and locked here, in the case's directory, until
// released.
std::vector<int> heldTemporaries;
void holdTemporaries(int count) {
    for (int n = 0; n < count; ++n) {
        const std::string name = "Dromlin.score.new." + std::to_string(n);
        writeFile(name, "other");
        chmod(name.c_str(), 0666); // the player may open it, as a save of theirs would
        const int fd = open(name.c_str(), O_RDONLY);
        flock(fd, LOCK_EX);
        heldTemporaries.push_back(fd);
    }
}
bool releaseTemporaries() {
    for (int fd : heldTemporaries) {
        close(fd);
    }
    heldTemporaries.clear();
    return true;
}

TEST_F(Files, SaveWritesWhatThePlayerMayWriteAndNothingElse) {
    if (!canGiveToPlayer(dir.path())) {
        GTEST_SKIP() << "root here cannot hand a file to another user (a user namespace)";
    }
    struct Case {
        const char *what;
        void (*setUp)();   // in the case's directory, before it is given to the player
        bool foreign;      // "Dromlin.score" then goes back to root: another user's file
        const char *score; // what the score file holds after a save of 750
        bool (*more)();    // further checks, or null
    };
    static const char OLD[] = "500\n\n";
    const Case cases[] = {
        {"no file yet", [] {}, false, "750\n\n", nullptr},
        {"the player's own file keeps its mode",
         [] {
             writeFile("Dromlin.score", OLD);
             chmod("Dromlin.score", 0640);
         },
         false, "750\n\n", [] { return modeOf("Dromlin.score") == 0640; }},
        {"read-only file",
         [] {
             writeFile("Dromlin.score", OLD);
             chmod("Dromlin.score", 0444);
         },
         false, OLD, nullptr},
        {"unreadable file",
         [] {
             writeFile("Dromlin.score", OLD);
             chmod("Dromlin.score", 0);
         },
         false, OLD, nullptr},
        {"another user's file",
         [] {
             writeFile("Dromlin.score", OLD);
             chmod("Dromlin.score", 0644);
         },
         true, OLD, nullptr},
        {"read-only directory: written in place",
         [] {
             writeFile("Dromlin.score", "12345678\n\n");
             chmod(".", 0555);
         },
         false, "750\n\n", [] { return !exists("Dromlin.score.new.0"); }},
        {"symbolic link: the target is written, the link stays",
         [] {
             mkdir("real", 0755);
             writeFile("real/score", OLD);
             ASSERT_EQ(symlink("real/score", "Dromlin.score"), 0);
         },
         false, "750\n\n", [] { return isLink("Dromlin.score") && !exists("real/score.new.0"); }},
        {"link to a file not made yet",
         [] {
             mkdir("real", 0755);
             ASSERT_EQ(symlink("real/later", "Dromlin.score"), 0);
         },
         false, "750\n\n", [] { return isLink("Dromlin.score"); }},
        // A killed save's temporary is passed by (the next start-up removes it); another
        // save's, which it holds locked, is never written nor removed.
        {"a killed save's temporary",
         [] {
             writeFile("Dromlin.score", OLD);
             writeFile("Dromlin.score.new.0", "junk");
         },
         false, "750\n\n", [] { return readFile("Dromlin.score.new.0") == "junk"; }},
        {"another save's temporary, in use",
         [] {
             writeFile("Dromlin.score", OLD);
             holdTemporaries(1);
         },
         false, "750\n\n",
         [] { return readFile("Dromlin.score.new.0") == "other" && releaseTemporaries(); }},
        {"a temporary's name taken by a directory",
         [] {
             writeFile("Dromlin.score", OLD);
             mkdir("Dromlin.score.new.0", 0755);
         },
         false, "750\n\n",
         [] {
             int others = 0; // the directory is passed by, and nothing else is left
             for (const auto &e : std::filesystem::directory_iterator(".")) {
                 others += e.path().filename() != "Dromlin.score" &&
                           e.path().filename() != "Dromlin.score.new.0";
             }
             return others == 0 && std::filesystem::is_directory("Dromlin.score.new.0");
         }},
        {"a temporary's name taken by a link",
         [] {
             writeFile("Dromlin.score", OLD);
             writeFile("victim", "keep");
             ASSERT_EQ(symlink("victim", "Dromlin.score.new.0"), 0);
         },
         false, "750\n\n", [] { return readFile("victim") == "keep"; }},
        {"every temporary in use: written in place",
         [] {
             writeFile("Dromlin.score", "12345678\n\n");
             holdTemporaries(8);
         },
         false, "750\n\n",
         [] { return readFile("Dromlin.score.new.7") == "other" && releaseTemporaries(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.foreign && !ROOT) {
            continue; // only root can give a file to another user
        }
        const std::string here = dir.file(std::to_string(&c - cases));
        ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
        ASSERT_EQ(chdir(here.c_str()), 0);
        c.setUp();
        giveToPlayer(here);
        if (c.foreign) {
            ASSERT_EQ(lchown("Dromlin.score", 0, 0), 0);
        }
        ASSERT_TRUE(asPlayer(here, [] { writeNumberFile("Dromlin.score", 750); }));
        chmod(".", 0755);
        const std::string file = isLink("Dromlin.score")
                                     ? std::filesystem::read_symlink("Dromlin.score").string()
                                     : std::string("Dromlin.score");
        const mode_t mode = modeOf(file);
        chmod(file.c_str(), 0644); // to read it back whoever runs the tests
        EXPECT_EQ(readFile(file), c.score);
        chmod(file.c_str(), mode);
        if (c.more != nullptr) {
            EXPECT_TRUE(c.more());
        }
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
}

TEST_F(Files, AKillDuringASaveLeavesTheOldValueOrTheNew) {
    if (!canGiveToPlayer(dir.path())) {
        GTEST_SKIP() << "root here cannot hand a file to another user (a user namespace)";
    }
    // Through the rename, and in place where the directory takes no new file.
    std::mt19937 random(7);
    for (const bool readOnlyDirectory : {false, true}) {
        SCOPED_TRACE(readOnlyDirectory ? "in place" : "by rename");
        const std::string here = dir.file(readOnlyDirectory ? "fixed" : "free");
        ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
        writeFile(here + "/Dromlin.score", "111\n\n");
        giveToPlayer(here);
        if (readOnlyDirectory) {
            ASSERT_EQ(chmod(here.c_str(), 0555), 0);
        }
        for (int round = 0; round < 100; ++round) {
            const pid_t pid = fork();
            if (pid == 0) {
                becomePlayer(here);
                for (;;) { // values of other lengths, so a cut file would show
                    writeNumberFile("Dromlin.score", 22222);
                    writeNumberFile("Dromlin.score", 111);
                }
            }
            ASSERT_GT(pid, 0);
            usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed to start";
            // What the player's next game does first: the killed save's temporary goes.
            ASSERT_TRUE(asPlayer(here, [] { removeStaleTemporaries("Dromlin.score"); }));
            const std::string bytes = readFile(here + "/Dromlin.score");
            float value = -1;
            ASSERT_TRUE(parseNumber(bytes.data(), bytes.size(), value)) << round << ": " << bytes;
            ASSERT_TRUE(value == 111 || value == 22222) << round << ": " << bytes;
            if (!readOnlyDirectory) {
                ASSERT_TRUE(bytes == "111\n\n" || bytes == "22222\n\n") << round;
            }
        }
        chmod(here.c_str(), 0755);
    }
}

// The digits of a proc status line such as "VmHWM:   1234 kB", in kB.
long statusKb(const char *field) {
    const std::string status = readFile("/proc/self/status");
    const auto at = status.find(field);
    return at == std::string::npos ? -1 : std::stol(status.substr(at + std::strlen(field) + 1));
}

TEST_F(Files, HugeFilesAreReadInBoundedMemory) {
    // Clearing the reference bits also resets the peak, so the peak then is the reader's.
    if (access("/proc/self/clear_refs", W_OK) != 0 || statusKb("VmHWM:") < 0) {
        GTEST_SKIP() << "no way to measure the peak resident size here";
    }
    struct Case {
        const char *what;
        std::size_t repeat;
        const char *head, *body, *tail;
        float value;
    };
    const Case cases[] = {
        {"200 MB of spaces", 200u << 20, "", " ", "77\n\n", 77},
        // Just above the tie between 16777216 and 16777218 only at its very last digit.
        {"a mantissa of 20 MB", 20u << 20, "16777217.", "0", "1\n\n", 16777218},
        {"20 MB of leading zeros", 20u << 20, "0.", "0", "15e20971523\n\n", 150},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            FILE *out = std::fopen("volume.setting", "wb");
            ASSERT_NE(out, nullptr);
            std::fputs(c.head, out);
            const std::string block(1u << 20, c.body[0]);
            for (std::size_t n = 0; n < c.repeat; n += block.size()) {
                std::fwrite(block.data(), 1, std::min(block.size(), c.repeat - n), out);
            }
            std::fputs(c.tail, out);
            ASSERT_EQ(std::fclose(out), 0);
        }
        writeFile("/proc/self/clear_refs", "5");
        const long before = statusKb("VmRSS:");
        volume = 30;
        loadVolume();
        const long peak = statusKb("VmHWM:");
        EXPECT_EQ(volume, c.value);
        EXPECT_LT(peak - before, 20 * 1024) << "kB more at the peak";
        std::printf("%s: %ld kB more at the peak\n", c.what, peak - before);
    }
}

} // namespace
