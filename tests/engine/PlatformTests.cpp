/*
 * Exercises the platform layer against the real file system, environment and process table, so
 * results are checked by what ends up on disk. The file tests work in a temporary folder and
 * compare a snapshot of the whole tree before and after a call, which exposes stray temporaries as
 * well as wrong contents. Preference tests save through one store and read back through a fresh
 * one, so that only what reached the file counts. Random draws and the log's console switch are
 * process-wide state: each random test seeds first, and whoever turns the console off turns it on
 * again. Log messages are checked through a capture object that must exist before the call that
 * logs.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Random.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

// Bypasses Files on purpose, to play the part of another program. It truncates and rewrites in
// place, so an existing file keeps its inode. The stream is a temporary, so the bytes are flushed
// and the file closed by the end of the statement.
void WriteByHand(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Tells a replaced file from an untouched one: renaming a new file over the path changes the
// inode, even when the bytes are the same.
ino_t InodeOf(const std::string& path) {
    // Zeroed so that a missing path gives 0 instead of an indeterminate value.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Every file and folder under `root` with its contents, to show that nothing changed.
std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> tree;
    // Does not descend into symbolic links to folders, but a link to a file is read through, so a
    // link and a copy of its target look alike here.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Keys are relative to the root, for example "save.json/keep", so expectations need not
        // know where the temporary folder lies.
        const std::string name = fs::relative(entry.path(), root).string();
        // Folders and unreadable files get marker texts, so they still count as entries and a
        // change of kind shows up.
        tree[name] = entry.is_directory() ? "<folder>" : Files::ReadAll(entry.path().string()).value_or("<unreadable>");
    }
    return tree;
}

class FilesTest : public testing::Test {
protected:
    // The test framework builds a new fixture for each test, so every test starts with its own
    // folder.
    TempDir dir_;
};

TEST_F(FilesTest, WriteAtomicReplacesContentAndLeavesNoTempFiles) {
    std::string big(3 * 1024 * 1024, '\0');
    // The pattern repeats every 251 bytes (i = 9 gives 279 % 251 = 28). As 251 is no power of two,
    // a lost or doubled block shifts the pattern and breaks the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
    const std::string path = dir_.File("save.dat");
    // The sizes go up and down, so leftovers of a longer earlier file would show. The explicit
    // length 9 keeps the zero byte and what follows it; without it the string would end after
    // "last".
    for (const std::string& bytes : {std::string("first"), std::string(), big, std::string("last\0byte", 9)}) {
        std::string error;
        ASSERT_TRUE(Files::WriteAtomic(path, bytes, &error)) << error;
        // Compared inside EXPECT_TRUE so that a failure does not print 3 MB of binary data. A
        // failed read is an empty optional, which equals no string, not even the empty one.
        EXPECT_TRUE(Files::ReadAll(path) == bytes) << "read back differs from the " << bytes.size() << " bytes written";
    }
    // One entry in the whole tree means that none of the four writes left its temporary behind.
    EXPECT_EQ(Snapshot(dir_.Path()), (std::map<std::string, std::string>{{"save.dat", std::string("last\0byte", 9)}}));
}

// A process that has come and gone: its id names no process any more.
pid_t FinishedProcess() {
    // The child must also be waited for: until then it is a zombie and its id still exists.
    const pid_t pid = ::fork();
    // Leaves without running exit handlers or flushing the stream buffers copied from the parent,
    // which would otherwise act twice.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// Interrupted writes leave their temporaries in the data folder; opening it removes those of
// ours whose writer is gone, and nothing that only looks like them.
TEST_F(FilesTest, OpeningTheDataFolderRemovesOnlyOurStaleTemporaries) {
    // Must be finished before the names are built, since they carry the dead id as text.
    const std::string dead = std::to_string(FinishedProcess());
    const std::string alive = std::to_string(::getpid());
    const std::string hex = "0123456789abcdef";
    // The recognised form is a dot, the target's name, ".wronghouse-tmp-", the writer's process
    // id, a dash and 16 lowercase hex digits. The third entry is given an old date further down by
    // its index, so the order matters.
    const std::string stale[] = {
        ".SavedGame.json.wronghouse-tmp-" + dead + "-" + hex,
        ".prefs.json.wronghouse-tmp-" + dead + "-fedcba9876543210",
        // This process's id, but written long before it started: an id reused.
        ".notifications.json.wronghouse-tmp-" + alive + "-" + hex,
    };
    // Each near miss breaks one part of the form: another marker, capital hex digits, 15 or 17
    // digits instead of 16, a leading zero in the id, no id, no leading dot, or no target name.
    // The first has the right form and is kept only because its writer lives.
    const std::string kept[] = {
        ".SavedGame.json.wronghouse-tmp-" + alive + "-fedcba9876543210",  // a live writer's
        ".SavedGame.json.tmp-" + dead + "-" + hex,                        // someone else's forms
        ".SavedGame.json.tmp." + dead + ".3",
        ".SavedGame.json.wronghouse-tmp-" + dead + "-0123456789ABCDEF",
        ".SavedGame.json.wronghouse-tmp-" + dead + "-0123456789abcde",
        ".SavedGame.json.wronghouse-tmp-" + dead + "-0123456789abcdef0",
        ".SavedGame.json.wronghouse-tmp-0" + dead + "-" + hex,
        ".SavedGame.json.wronghouse-tmp--" + hex,
        "SavedGame.json.wronghouse-tmp-" + dead + "-" + hex,
        "..wronghouse-tmp-" + dead + "-" + hex,
        "SavedGame.json",  // unrelated
        "prefs.json",
        "wronghouse.log",
        "notes.txt",
    };
    for (const std::string& name : stale) WriteByHand(dir_.File(name), "half a save");
    // Every kept file holds its own name, so a swap or overwrite among them would show in the
    // snapshot.
    for (const std::string& name : kept) WriteByHand(dir_.File(name), name);
    // Access time first, then modification time. Without the old stamp the third stale file would
    // look just like the live writer's file, which has the same id but a fresh date, and would be
    // kept.
    const timespec longAgo[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
    ::utimensat(AT_FDCWD, dir_.File(stale[2]).c_str(), longAgo, 0);
    // Our exact form, but not a plain file.
    const std::string folder = ".x.wronghouse-tmp-" + dead + "-" + hex;
    // The folder and the link below carry a dead writer's id and a valid name, so only their file
    // type can save them from removal.
    fs::create_directory(dir_.File(folder));
    const std::string link = ".y.wronghouse-tmp-" + dead + "-" + hex;
    fs::create_symlink(dir_.File("notes.txt"), dir_.File(link));

    // Taken after everything is set up; the only difference allowed afterwards is the loss of the
    // three stale names.
    std::map<std::string, std::string> expected = Snapshot(dir_.Path());
    for (const std::string& name : stale) expected.erase(name);
    Log::SetConsole(false);
    LogCapture log;
    // The clean-up is not called directly here: it has to happen as part of setting the data path.
    ASSERT_TRUE(Application::SetPersistentDataPath(dir_.Path()));
    Log::SetConsole(true);
    EXPECT_EQ(Snapshot(dir_.Path()), expected);
    // Checked apart because the snapshot reads through the link and could not tell it from a plain
    // file with the same text.
    EXPECT_TRUE(fs::is_symlink(dir_.File(link)));
    // Exactly three lines also means that the entries left alone are not reported.
    EXPECT_EQ(log.Lines().size(), 3u) << "each removal is logged";
    // The return value is the number of files removed, so a second pass over the same folder finds
    // nothing.
    EXPECT_EQ(Files::RemoveStaleTemporaries(dir_.Path()), 0) << "and done once";
}

// The name an atomic write uses is one the clean-up knows: a writer killed before its rename
// leaves a temporary that the next start removes.
TEST_F(FilesTest, TemporaryOfAWriterThatDiedIsRemovedAndALiveOnesIsNot) {
    const std::string path = dir_.File("SavedGame.json");
    // Only makes up a name and creates nothing; the file appears with the hand-made write below.
    const std::string mine = Files::TemporaryFor(path);
    EXPECT_NE(mine, Files::TemporaryFor(path)) << "every write its own";
    WriteByHand(mine, "being written");
    const pid_t pid = ::fork();
    // The child asks for its own name, so the name carries the child's id, which is dead once the
    // parent has waited. It reports through its exit code, as a failed test assertion in the child
    // would not reach the parent.
    if (pid == 0) {
        // O_EXCL makes the open fail if the name is already taken, so a clash with the parent's
        // temporary turns into a failed exit code.
        const int fd = ::open(Files::TemporaryFor(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ::_exit(fd >= 0 && ::write(fd, "half", 4) == 4 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // Both temporaries must be there before the clean-up, or the count of 1 below would prove
    // nothing.
    ASSERT_EQ(Snapshot(dir_.Path()).size(), 2u);
    Log::SetConsole(false);
    EXPECT_EQ(Files::RemoveStaleTemporaries(dir_.Path()), 1);
    Log::SetConsole(true);
    // The survivor is the one whose writer, this process, still runs.
    EXPECT_EQ(Snapshot(dir_.Path()), (std::map<std::string, std::string>{{fs::path(mine).filename(), "being written"}}));
}

TEST_F(FilesTest, ReadAllOfMissingFileSaysWhy) {
    std::string error;
    // A missing file gives no value at all, which keeps it distinct from an existing empty file.
    EXPECT_EQ(Files::ReadAll(dir_.File("none.json"), &error), std::nullopt);
    EXPECT_NE(error.find(dir_.File("none.json")), std::string::npos) << error;
    EXPECT_FALSE(Files::Exists(dir_.File("none.json")));
}

// One way for a write to fail, used as a test parameter. The folder is prepared inside the test,
// because the parameters are built before any temporary folder exists.
struct FailedWrite {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Set where the failure comes from permission bits, which do not stop root.
    bool needsNonRoot;
    // Prepares the folder and returns the path the write must fail on.
    std::string (*prepare)(const TempDir& dir);
};

// Found by the test framework through the argument's namespace; without it a parameter would be
// printed as raw bytes.
void PrintTo(const FailedWrite& write, std::ostream* out) { *out << write.name; }

class FilesFailureTest : public FilesTest, public testing::WithParamInterface<FailedWrite> {
protected:
    // Read-only folders made by a case would stop the folder's removal.
    void TearDown() override {
        // Runs before the fixture's members are destroyed, so the temporary folder is writable
        // again when its own clean-up starts.
        for (const auto& entry : fs::recursive_directory_iterator(dir_.Path()))
            if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
};

TEST_P(FilesFailureTest, FailsAndLeavesEverythingAsItWas) {
    if (GetParam().needsNonRoot && ::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const std::string target = GetParam().prepare(dir_);
    // Taken after the preparation, so it holds the old contents that must survive both failing
    // calls below.
    const auto before = Snapshot(dir_.Path());

    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(target, "new", &error));
    // The message has to name the path the caller asked for, not just the temporary.
    EXPECT_NE(error.find(target), std::string::npos) << error;
    // Starts as true so that the check below proves the call set it to false. The error pointer
    // passed along with it is null, so callers may leave the message out.
    bool written = true;
    EXPECT_FALSE(Files::WriteIfChanged(target, "new", nullptr, &written));
    EXPECT_FALSE(written);
    // One comparison covers both calls: neither may change the old contents or leave a temporary.
    EXPECT_EQ(Snapshot(dir_.Path()), before);
}

// The lambdas capture nothing, as they have to convert to the plain function pointer in the
// struct.
const FailedWrite kFailedWrites[] = {
    {"MissingFolder", false, [](const TempDir& dir) { return dir.File("missing/save.json"); }},
    {"ParentIsAFile", false,
     [](const TempDir& dir) {
         WriteByHand(dir.File("save.json"), "old");
         return dir.File("save.json/inner");
     }},
    // The temporary file is written, then the rename fails: it must be cleaned up.
    {"TargetIsAFolder", false,
     [](const TempDir& dir) {
         fs::create_directory(dir.File("save.json"));
         WriteByHand(dir.File("save.json/keep"), "old");
         return dir.File("save.json");
     }},
    {"ReadOnlyFolder", true,
     [](const TempDir& dir) {
         fs::create_directory(dir.File("locked"));
         WriteByHand(dir.File("locked/save.json"), "old");
         // Read and execute still let the snapshot list the folder and read the old file, while
         // creating or renaming an entry in it is refused.
         fs::permissions(dir.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
         return dir.File("locked/save.json");
     }},
};

INSTANTIATE_TEST_SUITE_P(FilesTest, FilesFailureTest, testing::ValuesIn(kFailedWrites),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, WriteIfChangedWritesOnlyWhatDiffers) {
    // The steps share one file and build on each other: each begins with what the step before left
    // behind, so reordering them changes their meaning.
    struct Step {
        const char* what;
        std::optional<std::string> byHand;  // someone else writes this first
        bool removeFirst;
        std::string bytes;
        bool expectWritten;
    };
    // The hand-written contents differ in length from ours: an in-place rewrite can land
    // in the same modification-time tick, and then only the size tells it apart.
    const std::vector<Step> steps = {
        {"file already holds the bytes", "volume=3", false, "volume=3", false},
        {"same bytes again", std::nullopt, false, "volume=3", false},
        {"new bytes", std::nullopt, false, "volume=10", true},
        {"new bytes again", std::nullopt, false, "volume=10", false},
        {"changed behind our back", "volume=7", false, "volume=10", true},
        {"changed back to ours by hand", "volume=10", false, "volume=10", false},
        {"removed", std::nullopt, true, "volume=10", true},
    };
    const std::string path = dir_.File("prefs.json");
    // In the fifth step our last write was "volume=10" (9 bytes) and the hand edit leaves
    // "volume=7" (8 bytes). Trusting only what was last written would skip the write and leave the
    // wrong contents.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.byHand) WriteByHand(path, *step.byHand);
        if (step.removeFirst) {
            ASSERT_TRUE(Files::Remove(path));
        }
        // Read after the hand edit or removal, so the comparison below sees only what the call
        // itself did.
        const ino_t inode = InodeOf(path);
        // Starts as the opposite of the expected answer, so a call that leaves it unset fails the
        // check.
        bool written = !step.expectWritten;
        std::string error;
        ASSERT_TRUE(Files::WriteIfChanged(path, step.bytes, &error, &written)) << error;
        EXPECT_EQ(written, step.expectWritten);
        EXPECT_EQ(Files::ReadAll(path), step.bytes);
        // A skipped write must not have replaced the file either.
        if (!step.expectWritten) {
            EXPECT_EQ(InodeOf(path), inode);
        }
    }
}

TEST_F(FilesTest, ReaderNeverSeesATornFile) {
    const std::string path = dir_.File("save.json");
    // The lengths and letters both differ, so a truncated file or a mix of the two contents equals
    // neither.
    const std::string contents[] = {std::string(256 * 1024, 'a'), std::string(100 * 1024, 'b')};
    ASSERT_TRUE(Files::WriteAtomic(path, contents[0]));

    std::atomic<bool> started{false}, done{false};
    // Plain variables suffice: only the reader touches them until it is joined.
    int reads = 0, bad = 0;
    std::size_t badSize = 0;
    std::thread reader([&] {
        started = true;
        // The body runs before the flag is tested, so at least one read happens however quickly
        // the writer finishes.
        do {
            const auto bytes = Files::ReadAll(path);
            ++reads;
            if (!bytes || (*bytes != contents[0] && *bytes != contents[1])) {
                ++bad;
                badSize = bytes ? bytes->size() : 0;
            }
        } while (!done);
    });
    while (!started) std::this_thread::yield();
    // The wait above makes sure the reader is running, so that the replacements have a chance to
    // overlap its reads.
    for (int i = 0; i < 200; ++i) {
        std::string error;
        ASSERT_TRUE(Files::WriteAtomic(path, contents[i % 2], &error)) << error;
    }
    // Must come before the join, or the reader would never leave its loop.
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0) << "last bad read had " << badSize << " bytes";
}

TEST_F(FilesTest, MakeDirsCreatesParentsAndRejectsFilesInTheWay) {
    std::string error;
    ASSERT_TRUE(Files::MakeDirs(dir_.File("a/b/c"), &error)) << error;
    EXPECT_TRUE(fs::is_directory(dir_.File("a/b/c")));
    // Covers two things in one call: a folder that already exists and a trailing slash.
    EXPECT_TRUE(Files::MakeDirs(dir_.File("a/b/c/"), &error)) << "an existing folder is fine";

    WriteByHand(dir_.File("file"), "x");
    // A plain file blocks the path both as the last part and, in the next call, as a parent.
    EXPECT_FALSE(Files::MakeDirs(dir_.File("file"), &error));
    EXPECT_FALSE(Files::MakeDirs(dir_.File("file/sub"), &error));
    EXPECT_NE(error.find(dir_.File("file")), std::string::npos) << error;
}

TEST(FilesJoinTest, JoinsWithOneSeparator) {
    struct Case {
        std::string a, b, joined;
    };
    // A trailing slash is not doubled, an absolute second part replaces the first, and an empty
    // first part adds no leading slash, which would turn a relative path into an absolute one.
    const std::vector<Case> cases = {
        {"/data", "prefs.json", "/data/prefs.json"}, {"/data/", "prefs.json", "/data/prefs.json"},
        {"/data", "/etc/abs", "/etc/abs"},           {"", "prefs.json", "prefs.json"},
        {"rel", "sub/file", "rel/sub/file"},
    };
    for (const Case& c : cases) EXPECT_EQ(Files::Join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(RandomTest, SameSeedReplaysTheSameDraws) {
    // Mixes the three kinds of draw, so the comparison also covers how they follow one another
    // from a single seed.
    const auto draw = [](std::uint64_t seed) {
        Random::InitState(seed);
        std::vector<double> values;
        for (int i = 0; i < 100; ++i) {
            values.push_back(Random::Range(-50, 50));
            values.push_back(Random::Range(-1.0f, 1.0f));
            values.push_back(Random::Value());
        }
        return values;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(RandomTest, SequenceIsPinned) {
    // Saved replays depend on these exact draws; a change here breaks them.
    Random::InitState(1);
    std::vector<int> drawn;
    // The values depend on the generator, on its seeding and on how a raw draw is mapped to the
    // range, so a change in any of these can show up here.
    for (int i = 0; i < 8; ++i) drawn.push_back(Random::Range(0, 1000));
    EXPECT_EQ(drawn, (std::vector<int>{702, 520, 574, 391, 697, 143, 71, 381}));
}

TEST(RandomTest, IntRangeIsHalfOpenAndCoversEveryValue) {
    struct Case {
        int min, max;
    };
    const std::vector<Case> cases = {
        {0, 1}, {-3, 4}, {5, 12}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 3, INT_MAX},
    };
    Random::InitState(7);
    for (const Case& c : cases) {
        // The widest case has 7 values, so missing one of them in 2000 draws is practically
        // impossible.
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // The upper end is excluded, so -3..4 must give 7 distinct values. The subtraction is done
        // in long long so that wide ranges could not overflow an int.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(static_cast<long long>(c.max) - c.min)) << c.min << ".." << c.max;
    }
    // An empty or reversed range gives its first argument: 9..2 gives 9.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(9, 2), 9);
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, more than a signed int can hold, so computing it in int would
        // overflow.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, IntRangeIsUnbiasedOnAnAwkwardSpan) {
    // 3 * 2^30 values: a plain modulo favours the lowest third, and a multiply without
    // the rejection step favours every third value. Both would show as 1/2 here.
    const int min = INT_MIN, max = 1 << 30;
    // With this many draws the share's standard deviation is about 0.003, so the tolerance of 0.02
    // leaves ample room while a share of 1/2 is far outside it.
    const int draws = 30000;
    int lowThird = 0, everyThird = 0;
    Random::InitState(11);
    for (int i = 0; i < draws; ++i) {
        // Widened first, as offsets run up to 3 * 2^30 - 1 and do not fit an int.
        const long long offset = static_cast<long long>(Random::Range(min, max)) - min;
        lowThird += offset < (1ll << 30);
        everyThird += offset % 3 == 0;
    }
    EXPECT_NEAR(lowThird / double(draws), 1.0 / 3, 0.02);
    EXPECT_NEAR(everyThird / double(draws), 1.0 / 3, 0.02);
}

TEST(RandomTest, FloatRangeStaysWithinEitherOrderOfEnds) {
    struct Case {
        float a, b;
    };
    // The last range is twice FLT_MAX wide, which is infinite as a float, so a plain lo + t * (hi
    // - lo) in float would not stay inside it.
    const std::vector<Case> cases = {{2.0f, 5.0f}, {5.0f, 2.0f}, {-1.0f, 1.0f}, {-FLT_MAX, FLT_MAX}};
    Random::InitState(3);
    for (const Case& c : cases) {
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        // Each extreme starts at the opposite end, so the first draw already replaces or equals
        // it.
        float least = hi, most = lo;
        for (int i = 0; i < 5000; ++i) {
            const float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            least = std::min(least, v);
            most = std::max(most, v);
        }
        // Spread over the whole range, not stuck at one end.
        const double width = double(hi) - lo;
        // For 2..5 the smallest draw must lie below 2.03 and the largest above 4.97. Missing the
        // outer hundredth in 5000 even draws is practically impossible.
        EXPECT_LT(least - double(lo), width * 0.01) << c.a << ", " << c.b;
        EXPECT_LT(double(hi) - most, width * 0.01) << c.a << ", " << c.b;
    }
    EXPECT_EQ(Random::Range(3.5f, 3.5f), 3.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        // Unlike the int range, the upper end is allowed here.
        ASSERT_LE(v, 1.0f);
    }
}

class PrefsTest : public testing::Test {
protected:
    void SetUp() override { Log::SetConsole(false); }
    void TearDown() override { Log::SetConsole(true); }

    // Reads the file into a new store, so it sees what was saved and nothing that is only in
    // another store's memory.
    PrefStore Reopened() const {
        PrefStore store;
        store.Open(path_);
        return store;
    }

    TempDir dir_;
    // Initialised from the folder, so it has to stay declared after it.
    std::string path_ = dir_.File("prefs.json");
};

TEST_F(PrefsTest, ReadsOfTheWrongKindGiveTheDefault) {
    PrefStore store;
    store.Open(path_);
    store.SetInt("volume", 7);
    store.SetString("name", "Ann");
    struct Read {
        std::string key;
        int expectInt;
        std::string expectString;
    };
    const std::vector<Read> reads = {
        {"volume", 7, "fallback"},
        {"name", -1, "Ann"},
        {"missing", -1, "fallback"},
    };
    for (const Read& r : reads) {
        // The defaults differ from both stored values, so a default in the result can only mean
        // that the key was missing or of the other kind.
        EXPECT_EQ(store.GetInt(r.key, -1), r.expectInt) << r.key;
        EXPECT_EQ(store.GetString(r.key, "fallback"), r.expectString) << r.key;
    }
    EXPECT_TRUE(store.HasKey("volume"));
    EXPECT_FALSE(store.HasKey("missing"));

    // The string replaces the number instead of standing beside it under the same key.
    store.SetString("volume", "loud");
    EXPECT_EQ(store.GetInt("volume", -1), -1) << "a key changes kind when set as the other kind";
    EXPECT_EQ(store.GetString("volume"), "loud");
}

TEST_F(PrefsTest, ValuesSurviveANewStoreOnTheSameFile) {
    PrefStore store;
    store.Open(path_);
    // Zero and the empty string are easily mistaken for "not set"; reading them back with other
    // defaults shows that they were stored.
    store.SetInt("zero", 0);
    store.SetInt("low", INT_MIN);
    store.SetInt("high", INT_MAX);
    store.SetString("empty", "");
    // Needs escaping for the quotes, line break and backslash, and ends in a two-byte UTF-8
    // character.
    store.SetString("quoted", "say \"hi\"\n\\ \xC3\xA9");
    ASSERT_TRUE(store.Save());

    const PrefStore again = Reopened();
    EXPECT_TRUE(again.HasKey("zero"));
    EXPECT_EQ(again.GetInt("zero", -1), 0);
    EXPECT_EQ(again.GetInt("low"), INT_MIN);
    EXPECT_EQ(again.GetInt("high"), INT_MAX);
    EXPECT_EQ(again.GetString("empty", "x"), "");
    EXPECT_EQ(again.GetString("quoted"), "say \"hi\"\n\\ \xC3\xA9");
}

TEST_F(PrefsTest, FileIsSortedIndentedJson) {
    PrefStore store;
    store.Open(path_);
    // Set in reverse order, so the sorted file cannot be an accident of insertion order.
    store.SetString("b", "x");
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Files::ReadAll(path_), "{\n  \"a\": 1,\n  \"b\": \"x\"\n}\n");
}

TEST_F(PrefsTest, DeletesReachTheFile) {
    PrefStore store;
    store.Open(path_);
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteKey("a");
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_TRUE(store.HasKey("b"));
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(Reopened().HasKey("a"));
    EXPECT_TRUE(Reopened().HasKey("b"));

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("b"));
    // A store emptied by deletion still has to be written, or the old key would return on the next
    // start.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(Reopened().HasKey("b"));
}

TEST_F(PrefsTest, SavesOnlyWhenSomethingChanged) {
    PrefStore store;
    store.Open(path_);
    EXPECT_FALSE(store.Dirty());
    // Saving a clean store succeeds without touching the disk.
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(Files::Exists(path_)) << "nothing to save, nothing written";

    store.SetInt("volume", 0);
    EXPECT_TRUE(store.Dirty()) << "a new key is a change, even one holding 0";
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(Reopened().GetInt("volume", -1), 0);
    const ino_t written = InodeOf(path_);

    store.SetInt("volume", 0);
    EXPECT_FALSE(store.Dirty()) << "setting the same value every frame is not a change";
    // There and back marks the store dirty, because changes are noted as they happen and not
    // compared with the file. The save then finds the same bytes and leaves the file alone.
    store.SetInt("volume", 6);
    store.SetInt("volume", 0);
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(InodeOf(path_), written) << "same bytes: the file must not be rewritten";
}

TEST_F(PrefsTest, FailedSaveLogsAndStaysDirty) {
    // The parent folder is missing on purpose: opening copes with that, and only the save fails.
    const std::string path = dir_.File("missing/prefs.json");
    PrefStore store;
    store.Open(path);
    store.SetInt("volume", 5);
    {
        LogCapture log;
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(log.Contains(LogLevel::Error, path));
    }
    EXPECT_TRUE(store.Dirty());
    ASSERT_TRUE(Files::MakeDirs(dir_.File("missing")));
    EXPECT_TRUE(store.Save()) << "the next save retries";
    // Staying dirty is what makes this work: a save on a clean store would return true and write
    // nothing.
    EXPECT_TRUE(Files::Exists(path));
}

TEST_F(PrefsTest, BadFilesOpenAsWhatCanBeUsedWithAWarning) {
    struct Case {
        const char* name;
        std::string contents;
        std::vector<std::string> keys;  // what survives
        bool warns;
    };
    // In the last case only "a" and "b" survive. A fraction, a boolean, null and a list are
    // neither int nor string, and 99999999999 exceeds the largest int, 2147483647; the good
    // members are kept all the same.
    const std::vector<Case> cases = {
        {"valid", R"({"a": 1, "b": "x"})", {"a", "b"}, false},
        {"not JSON", "{\"a\": 1,", {}, true},
        {"empty file", "", {}, true},
        {"array", "[1, 2]", {}, true},
        {"number", "42", {}, true},
        {"other kinds of member", R"({"a": 1, "b": "x", "f": 1.5, "t": true, "n": null, "l": [1], "big": 99999999999})",
         {"a", "b"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteByHand(path_, c.contents);
        LogCapture log;
        const PrefStore store = Reopened();
        // Asks for every key used in any case, so members that had to be dropped are checked as
        // well.
        for (const char* key : {"a", "b", "f", "t", "n", "l", "big"}) {
            const bool kept = std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
            EXPECT_EQ(store.HasKey(key), kept) << key;
        }
        if (c.warns) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, path_));
        } else {
            // The message is evaluated only when the check fails, and then there is at least one
            // line to take.
            EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
        }
    }
}

TEST_F(PrefsTest, InvalidFileIsReplacedAtTheNextSave) {
    WriteByHand(path_, "garbage");
    PrefStore store;
    {
        LogCapture log;
        store.Open(path_);
    }
    // Nothing was set since opening, so the invalid file itself must have left the store with
    // something to save.
    ASSERT_TRUE(store.Save());
    LogCapture log;
    // The store is thrown away; what counts is that reading the rewritten file logs nothing.
    Reopened();
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

// Saves and restores the environment the data path is derived from.
class ApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // Copied at once, since the pointer may not outlive a later change to the environment.
            // An empty optional records "unset", which differs from set but empty.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        Log::SetConsole(false);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) SetEnv(name.c_str(), value);
        Log::SetConsole(true);
    }
    // No value removes the variable, and an empty string sets it to empty; the path tests need
    // both.
    static void SetEnv(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ApplicationTest, DefaultDataPathFollowsXdgThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"XDG set", "/data/ann", "/home/ann", "/data/ann/wronghouse"},
        {"XDG with trailing slash", "/data/ann/", "/home/ann", "/data/ann/wronghouse"},
        {"XDG unset", std::nullopt, "/home/ann", "/home/ann/.local/share/wronghouse"},
        {"XDG relative", "data/ann", "/home/ann", "/home/ann/.local/share/wronghouse"},
        {"XDG empty", "", "/home/ann", "/home/ann/.local/share/wronghouse"},
        {"nothing set", std::nullopt, std::nullopt, "/tmp/.local/share/wronghouse"},
    };
    // XDG_DATA_HOME counts only when it is an absolute path. Otherwise ".local/share" under HOME
    // is used, and "/tmp" stands in for a missing HOME.
    for (const Case& c : cases) {
        SetEnv("XDG_DATA_HOME", c.xdg);
        SetEnv("HOME", c.home);
        EXPECT_EQ(Application::DefaultDataPath(), c.expected) << c.name;
    }
}

TEST_F(ApplicationTest, PersistentDataPathIsCreatedOrRefused) {
    TempDir dir;
    // Two levels that do not exist yet, so parents have to be created too.
    const std::string data = dir.File("data/wronghouse");
    ASSERT_TRUE(Application::SetPersistentDataPath(data));
    EXPECT_EQ(Application::PersistentDataPath(), data);
    EXPECT_TRUE(fs::is_directory(data));

    WriteByHand(dir.File("file"), "x");
    LogCapture log;
    EXPECT_FALSE(Application::SetPersistentDataPath(dir.File("file/data")));
    EXPECT_TRUE(log.Contains(LogLevel::Error, dir.File("file/data")));
    EXPECT_EQ(Application::PersistentDataPath(), data) << "a refused folder leaves the old one in use";
}

TEST_F(ApplicationTest, SystemInfoDescribesThisMachine) {
    const std::string id = SystemInfo::DeviceUniqueIdentifier();
    // Only the form can be checked, as the value differs from machine to machine.
    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id) << "stable between calls";

    const std::string model = SystemInfo::DeviceModel();
    // Has to stop the test when empty, because the next line takes the last character.
    ASSERT_FALSE(model.empty());
    // The cast matters because isspace is undefined for negative values, which a plain char may
    // hold.
    EXPECT_FALSE(std::isspace(static_cast<unsigned char>(model.back()))) << '"' << model << '"';
    // A starts-with test: searching backwards from position 0 can match only at the very
    // beginning.
    EXPECT_EQ(SystemInfo::OperatingSystem().rfind("Linux ", 0), 0u) << SystemInfo::OperatingSystem();
    EXPECT_GE(SystemInfo::ProcessorCount(), 1);
    EXPECT_GT(SystemInfo::SystemMemorySizeMB(), 0);
}

}  // namespace
}  // namespace engine
