// The bar store and the round reset.
#include "persist/persist.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace dromlin;

namespace {

// The bars, ball and scores are globals shared by the tests, so they are cleared on both sides of
// each one. The directory member is built before SetUp and destroyed after TearDown, so relative
// file names used in a test resolve inside it.
class Store : public ::testing::Test {
  protected:
    void SetUp() override { clearGame(); }
    void TearDown() override { clearGame(); }
    testing_support::TempDir dir; // a reset may write the score file
};

std::vector<float> xs() {
    std::vector<float> out;
    for (int i = 0; i < barcount; ++i) {
        out.push_back(bars[i]->x);
    }
    return out;
}

TEST_F(Store, AddKeepsFieldOrderAndArrival) {
    addBar(1, 2, 3, 4);
    addBar(5, 6, 7, 8);
    ASSERT_EQ(barcount, 2);
    EXPECT_EQ(bars[0]->x, 1);
    EXPECT_EQ(bars[0]->y, 2);
    EXPECT_EQ(bars[0]->w, 3);
    EXPECT_EQ(bars[0]->h, 4);
    EXPECT_EQ(bars[1]->x, 5);
}

TEST_F(Store, RemovalClosesTheGapInOrder) {
    struct Case {
        int remove;
        std::vector<float> left;
    };
    for (const Case &c : {Case{0, {1, 2}}, Case{1, {0, 2}}, Case{2, {0, 1}}}) {
        clearGame();
        addBar(0, 0, 1, 1);
        addBar(1, 0, 1, 1);
        addBar(2, 0, 1, 1);
        // Picks a bar that outlives the removal, and takes its pointer first because the indices
        // shift: removing 0 keeps the bar from index 1, removing 1 or 2 keeps the one from index
        // 0.
        Bar *kept = bars[c.remove == 0 ? 1 : 0];
        removeBar(c.remove);
        EXPECT_EQ(barcount, 2);
        EXPECT_EQ(xs(), c.left);
        EXPECT_EQ(kept->w, 1); // the others are not freed (ASan would see it)
    }
}

TEST_F(Store, FullStoreAddsNothing) {
    for (int i = 0; i < MAX_BARS; ++i) {
        addBar(static_cast<float>(i), 240, 10, 10);
    }
    ASSERT_EQ(barcount, MAX_BARS);
    // Comparing the pointer as well as the x tells a replaced last slot from an overwritten bar.
    Bar *last = bars[MAX_BARS - 1];
    addBar(-1, -1, -1, -1);
    EXPECT_EQ(barcount, MAX_BARS);
    EXPECT_EQ(bars[MAX_BARS - 1], last);
    EXPECT_EQ(last->x, MAX_BARS - 1);
    // A full store empties in one reset, and takes bars again afterwards.
    resetRound();
    EXPECT_EQ(barcount, 0);
    addBar(7, 240, 10, 10);
    EXPECT_EQ(barcount, 1);
}

TEST_F(Store, ResetStartsAFreshRound) {
    // The local bars hides the global array and is only a count: a reset must work on an empty
    // store as well as a filled one.
    for (int bars : {0, 5}) {
        for (int i = 0; i < bars; ++i) {
            addBar(0, 240, 10, 10);
        }
        // Every value set here except the score differs from what the reset must leave, so a field
        // it skipped would show.
        ballx = 3;
        bally = -40;
        ballvx = 2;
        ballvy = -1;
        score = 0;
        highscore = 12;
        rowdistance = 55;
        resetRound();
        EXPECT_EQ(barcount, 0);
        EXPECT_EQ(ballx, 160);
        EXPECT_EQ(bally, 120);
        EXPECT_EQ(ballvx, 0);
        EXPECT_EQ(ballvy, 0);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(rowdistance, 0);
        EXPECT_EQ(highscore, 12);
    }
}

// An equal score is not a new best. The 0 against -3 case shows that the comparison is with the
// high score, not with zero.
TEST_F(Store, ResetCommitsOnlyAStrictlyBetterScore) {
    struct Case {
        float score, highscore, after;
        bool saved;
    };
    const Case cases[] = {
        {30, 12, 30, true},
        {12, 12, 12, false},
        {11.5f, 12, 12, false},
        {0, -3, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.score);
        // A file saved by the previous case would otherwise satisfy the existence check below.
        std::remove("Dromlin.score");
        score = c.score;
        highscore = c.highscore;
        resetRound();
        EXPECT_EQ(highscore, c.after);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(newhighscore, c.saved);
        saveNewHighscore(); // as the frame loop does right after the update
        EXPECT_EQ(testing_support::exists("Dromlin.score"), c.saved);
        // The flag is down after the call whether or not there was something to save, so a best
        // from one case does not carry into the next.
        EXPECT_FALSE(newhighscore);
    }
}

} // namespace
