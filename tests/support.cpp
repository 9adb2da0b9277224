/*
 * Gives tests a private working directory, whole-file helpers and a check to run after each frame
 * of a long game. While a TempDir lives, relative names resolve inside its directory, for the
 * helpers and the game alike. The frame check reads the game's globals, so it must follow the
 * update directly.
 */
#include "support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

TempDir::TempDir() {
    char name[] = "/tmp/dromlin-test-XXXXXX";
    // On failure path_ stays empty, which tells the destructor that there is nothing to undo.
    if (mkdtemp(name) == nullptr) {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return;
    }
    path_ = name;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    if (path_.empty()) {
        return;
    }
    std::error_code failed;
    // Leaves the directory before deleting it. The error_code overloads report failure without
    // throwing from a destructor.
    std::filesystem::current_path(previous_, failed);
    EXPECT_FALSE(failed) << failed.message();
    // A test may leave a directory it has locked itself out of.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, failed);
    std::filesystem::remove_all(path_, failed);
    EXPECT_FALSE(failed) << path_ << ": " << failed.message();
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool exists(const std::string &path) {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

::testing::AssertionResult RunWatch::afterFrame(float scoreBefore, float speedfactor) {
    using namespace dromlin;
    // A round that goes on scores exactly this much: from 40 with factor 5 it reaches 43, and
    // anything lower means a reset. The 0.2 minimum makes a reset show even from 0.
    const float gain = std::clamp(speedfactor, 0.2f, 3.0f);
    if (score < scoreBefore + gain) { // the round ended in this frame
        best = std::max(best, scoreBefore + gain);
        ++rounds;
    }
    mostBars = std::max(mostBars, static_cast<int>(barcount));
    // Comes before the range checks, because comparisons with NaN are false and would let it
    // through.
    if (!gameIsFinite()) {
        return ::testing::AssertionFailure() << "not finite: " << describeGame();
    }
    if (ballx < 10 || ballx > 310 || bally < -10 || bally > 230) {
        return ::testing::AssertionFailure() << "ball out of bounds: " << describeGame();
    }
    if (barcount > BAR_BOUND) {
        return ::testing::AssertionFailure() << barcount << " bars: " << describeGame();
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
