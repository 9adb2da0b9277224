// The volume and score files: their one format and the moments they are read and written.
#include "persist/persist.h"
#include "support.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(Files, WriteOverANonDirectoryPathFailsQuietly) {
    writeFile("plain", "x");
    writeNumberFile("plain/Dromlin.score", 5);
    EXPECT_EQ(readFile("plain"), "x");
}

TEST_F(Files, CrashBeforeTheRenameKeepsTheOldFile) {
    writeFile("Dromlin.score", "500\n\n");
    // The new bytes are complete on disk before the old file is touched...
    ASSERT_TRUE(writeTemporary("Dromlin.score", 750));
    const std::string temporary = std::string("Dromlin.score") + TEMPORARY_SUFFIX;
    EXPECT_EQ(readFile(temporary), "750\n\n");
    // ...so a power cut here leaves the old best score whole.
    EXPECT_EQ(readFile("Dromlin.score"), "500\n\n");
    loadHighscore();
    EXPECT_EQ(highscore, 500);
    // The next save replaces the stale temporary and leaves nothing behind.
    writeNumberFile("Dromlin.score", 800);
    EXPECT_EQ(readFile("Dromlin.score"), "800\n\n");
    EXPECT_FALSE(exists(temporary));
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

} // namespace
