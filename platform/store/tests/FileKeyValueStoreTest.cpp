/*
 * Runs the file-backed store against real directories, child processes and file-system events, and
 * judges it by what lies on disk as well as by what it returns. Most tests build a store on a
 * fresh temporary directory, change its files through the store, behind its back or from a helper
 * program, then read the result back. Helpers start with spawnHelper and are reaped with
 * waitForExit, whose raw wait status tells success, failure and death by signal apart. Inode
 * numbers serve as proof that a file was or was not replaced. The last test also needs Qt's event
 * loop to run, because external changes are delivered through it.
 */
#include "store/FileKeyValueStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "EventLoopWait.h"
#include "StorePayload.h"
#include "TemporaryDirectory.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that helpers
// inherit the test's environment.
extern char** environ;

using orvane::platform::FileKeyValueStore;
using orvane::platform::KeyValueStore;
using orvane::test::TemporaryDirectory;

namespace {

// Starts the helper program with `arguments` after its own path and returns at once with its pid,
// or -1 when it could not be started. The caller has to reap the child with waitForExit.
pid_t spawnHelper(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{ORVANE_STORE_HELPER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `all`, so `all` must be complete before this loop
    // and stay unchanged until posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    // The argument array has to end in a null pointer, which is how its length is found.
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Blocks until the child ends and returns the status as waitpid encodes it, not the exit code: 0
// for a clean exit, 1 << 8 for exit code 1, and a value that satisfies WIFSIGNALED after a kill.
int waitForExit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Repeated lines collapse into one, so the size counts distinct members. Text without a final
// newline still yields its last line, and empty text yields an empty set.
std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Bypasses the store, with no lock, size limit or rename, to plant content the store itself would
// refuse. The stream is a temporary that closes at the end of the statement, so the bytes are in
// the file on return.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Has no size limit, unlike the store's own read, so it can check kept-aside values that are too
// large to be read as a key.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values a store kept aside, by the hidden name of their key ("." + file name).
std::map<std::string, std::filesystem::path> setAside(const std::string& directory) {
    std::map<std::string, std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        const auto mark = name.find(".unreadable-");
        if (mark == std::string::npos) continue;
        // The part before the mark is the hidden name: ".k.unreadable-..." is filed under ".k".
        // emplace keeps the first entry it meets, so several values kept aside for one key count
        // once here.
        found.emplace(name.substr(0, mark), entry.path());
        // Never a key, or the store would read it back as one.
        EXPECT_EQ(orvane::platform::keyForFileName(name), std::nullopt) << name;
    }
    return found;
}

// A write renames a new file over the old one, and both exist at that moment, so the inode differs
// after one write. An unchanged inode shows that the file was not replaced.
ino_t inodeOf(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
}

using orvane::test::waitFor;

class FileKeyValueStoreTest : public ::testing::Test {
protected:
    // Must be declared before `directory`, whose initialiser uses it. Neither "nested" nor "store"
    // exists at first, so a test that opens a store here also covers the creation of parent
    // directories.
    TemporaryDirectory temp;
    std::string directory = temp.path() + "/nested/store";
};

}  // namespace

TEST(FileKeyValueStoreNames, KeysNeverLeaveTheDirectoryAndMapBackExactly) {
    // Only a leading dot is escaped, while every slash is: "../../etc/passwd" starts with "%2E.",
    // then "%2F", and its later ".." stays as it is, harmless inside a single file name. The empty
    // key takes a lone "%", which no other key can produce because a literal percent sign becomes
    // "%25".
    const struct {
        const char* what;
        std::string key;
        std::string fileName;
    } cases[] = {
        {"a family key, as it is", "com.orvane.workspace_crdt.com.orvane.halvory",
         "com.orvane.workspace_crdt.com.orvane.halvory"},
        {"a way out of the directory", "../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd"},
        {"a hidden file", ".hidden", "%2Ehidden"},
        {"a space and a slash", "a b/c", "a%20b%2Fc"},
        {"the empty key", "", "%"},
        {"the escape character itself", "%", "%25"},
        {"non-ASCII", "\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orvane::platform::fileNameForKey(c.key), c.fileName) << c.key;
        // Checking the way back as well shows that the mapping loses nothing, so two different
        // keys in this table cannot share a file.
        EXPECT_EQ(orvane::platform::keyForFileName(c.fileName), c.key) << c.fileName;
    }
    // Temporary files, other spellings of a key and foreign names map to no key.
    for (const char* name : {".key.tmp", "%61", "%2e", "%2", "a%zz", "a b", "."})
        EXPECT_EQ(orvane::platform::keyForFileName(name), std::nullopt) << name;
}

TEST_F(FileKeyValueStoreTest, WritesReadBackAndReplaceWholeFiles) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    EXPECT_EQ(store.read("k"), std::nullopt);
    // The explicit length of 11 (5 + 1 + 5) keeps the zero byte and what follows it; a plain
    // literal would stop at "first". The read must return all 11 bytes.
    ASSERT_TRUE(store.write("k", std::string("first\0value", 11)));
    EXPECT_EQ(store.read("k"), std::string("first\0value", 11));
    // An empty value is still a value: it reads back as "", not as nullopt, which is kept for
    // absent keys.
    ASSERT_TRUE(store.write("k", ""));
    EXPECT_EQ(store.read("k"), "");
    ASSERT_TRUE(store.write("../escape", "x"));
    EXPECT_TRUE(std::filesystem::exists(directory + "/%2E.%2Fescape"));
    // This is where the file would land if the key were appended to the directory unescaped, since
    // "nested/store/../escape" resolves to "nested/escape".
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/nested/escape"));

    struct stat status {};
    ASSERT_EQ(::stat(directory.c_str(), &status), 0);
    // The mask drops the file-type bits that st_mode also carries, leaving the permissions: the
    // owner alone may enter the directory or read the files.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(store.pathForKey("k").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // No temporary file is left once a write has finished.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(FileKeyValueStoreTest, OversizedOrOddFilesReadAsAbsentAndAreKeptAsideByTheNextWrite) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    // One byte over the limit, 1048577 in all, while "limit" below holds exactly 1048576. Together
    // they pin the boundary: the first reads as absent, the second in full.
    const std::string huge(static_cast<std::size_t>(FileKeyValueStore::maxValueBytes) + 1, 'x');
    writeFile(store.pathForKey("huge"), huge);
    writeFile(store.pathForKey("limit"),
              std::string(static_cast<std::size_t>(FileKeyValueStore::maxValueBytes), 'x'));
    std::filesystem::create_directory(store.pathForKey("dir"));
    // Opening a FIFO in the ordinary blocking way waits for the other end, so a store that opened
    // this one carelessly would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(store.pathForKey("pipe").c_str(), 0600), 0);
    // A second FIFO sits under a name shaped like a temporary file for the key "pipe", so the
    // write below must also succeed with that name already taken by something that is not a
    // regular file.
    ASSERT_EQ(::mkfifo((directory + "/.pipe.tmp").c_str(), 0600), 0);
    EXPECT_EQ(store.read("huge"), std::nullopt);
    EXPECT_EQ(store.read("limit")->size(),
              static_cast<std::size_t>(FileKeyValueStore::maxValueBytes));
    EXPECT_EQ(store.read("dir"), std::nullopt);
    EXPECT_EQ(store.read("pipe"), std::nullopt);
    ASSERT_TRUE(store.write("pipe", "replaced"));
    EXPECT_EQ(store.read("pipe"), "replaced");
    // A file cannot be renamed over a directory, so the directory has to be moved away first. This
    // goes through plain write, showing that keeping aside is not limited to update.
    ASSERT_TRUE(store.write("dir", "replaced"));
    EXPECT_EQ(store.read("dir"), "replaced");

    // The starting text is a sentinel: `seen` can only become nullopt if the merge function really
    // ran and was given nullopt.
    std::optional<std::string> seen = "not called";
    ASSERT_TRUE(store.update("huge", [&](const std::optional<std::string>& stored) {
        seen = stored;
        return std::optional<std::string>("small");
    }));
    EXPECT_EQ(seen, std::nullopt);
    EXPECT_EQ(store.read("huge"), "small");

    const auto aside = setAside(directory);
    // Three entries, for "huge", "dir" and "pipe". The value at the limit was readable and stays
    // where it is.
    ASSERT_EQ(aside.size(), 3u);
    // The checks cover content and file type, since keeping aside must move the original object
    // rather than copy or recreate it.
    EXPECT_EQ(readFile(aside.at(".huge")), huge);
    EXPECT_TRUE(std::filesystem::is_directory(aside.at(".dir")));
    EXPECT_TRUE(std::filesystem::is_fifo(aside.at(".pipe")));
}

TEST_F(FileKeyValueStoreTest, ValuesOverTheLimitAreRefusedAndTheOldValueStays) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    const std::string tooLarge(store.maxValueSize() + 1, 'x');
    ASSERT_TRUE(store.write("k", "old"));
    EXPECT_FALSE(store.write("k", tooLarge));
    EXPECT_FALSE(store.update("k", [&](const auto&) { return std::optional(tooLarge); }));
    FileKeyValueStore second(directory + "/second", FileKeyValueStore::Watching::off);
    // The oversized result must leave both stores alone: `store` keeps "old", and `second`, which
    // never had the key, still has none.
    EXPECT_FALSE(orvane::platform::updateTogether(
        store, second, "k", [&](const auto&, const auto&) { return std::optional(tooLarge); }));
    EXPECT_EQ(store.read("k"), "old");
    EXPECT_EQ(second.read("k"), std::nullopt);
    // What the store does accept reads back, up to the limit itself.
    const std::string largest(store.maxValueSize(), 'y');
    ASSERT_TRUE(store.write("k", largest));
    EXPECT_EQ(store.read("k"), largest);
    // A refused write must not move the existing value either, and replacing a readable value is
    // no reason to keep it aside.
    EXPECT_TRUE(setAside(directory).empty());
}

TEST_F(FileKeyValueStoreTest, ValuesTheCallerCannotUseAreKeptAsideNotOverwritten) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    // Stands for a caller that only understands values starting with "v1:". Each case value is
    // readable as bytes, so it is this function alone that decides what is kept aside.
    const auto usable = [](const std::string& bytes) { return bytes.starts_with("v1:"); };
    // An absent value and a refused one look the same to the merge function, which gets nullopt
    // for both; they differ in `keptAside`, because only the refused one has bytes worth
    // recovering.
    const struct {
        const char* key;
        std::optional<std::string> stored;
        std::optional<std::string> seenByMerge;
        bool keptAside;
    } cases[] = {
        {"absent", std::nullopt, std::nullopt, false},
        {"usable", "v1:a", "v1:a", false},
        {"newer", "v2:{\"unknown\":1}", std::nullopt, true},
        {"damaged", std::string("\0\xff garbage", 10), std::nullopt, true},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(store.write(c.key, *c.stored));
        }
        std::optional<std::string> seen = "not called";
        ASSERT_TRUE(store.update(
            c.key,
            [&](const std::optional<std::string>& stored) {
                seen = stored;
                return std::optional<std::string>("v1:new");
            },
            usable))
            << c.key;
        EXPECT_EQ(seen, c.seenByMerge) << c.key;
        EXPECT_EQ(store.read(c.key), "v1:new") << c.key;
        // Kept-aside files pile up over the loop, so the check looks for this case's own key
        // instead of counting entries.
        const auto aside = setAside(directory);
        EXPECT_EQ(aside.contains(std::string(".") + c.key), c.keptAside) << c.key;
        if (c.keptAside) {
            EXPECT_EQ(readFile(aside.at(std::string(".") + c.key)), *c.stored);
        }
    }
    // A merge that writes nothing moves nothing.
    ASSERT_TRUE(store.write("untouched", "v0"));
    // "v0" fails the usable check, yet it stays in place: keeping aside happens only when a new
    // value is about to replace the old one.
    ASSERT_TRUE(store.update(
        "untouched", [](const auto&) { return std::optional<std::string>(); }, usable));
    EXPECT_EQ(store.read("untouched"), "v0");
    EXPECT_FALSE(setAside(directory).contains(".untouched"));
}

TEST_F(FileKeyValueStoreTest, AnotherProcessKeepsADamagedValueAsideBeforeReplacingIt) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    const std::string damaged(static_cast<std::size_t>(FileKeyValueStore::maxValueBytes) + 7, 'd');
    writeFile(store.pathForKey("k"), damaged);
    ASSERT_EQ(waitForExit(spawnHelper({"put", directory, "k", "fresh"})), 0);
    EXPECT_EQ(store.read("k"), "fresh");
    const auto aside = setAside(directory);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside.at(".k")), damaged);
    // A second damaged value under the same key, set aside within the same second, gets a name
    // of its own instead of replacing the first.
    writeFile(store.pathForKey("k"), damaged + "2");
    ASSERT_EQ(waitForExit(spawnHelper({"put", directory, "k", "fresher"})), 0);
    // Collects contents from the directory itself because setAside would report just one entry for
    // ".k". Had the second rename landed on the first kept file, only one of the two values would
    // be left in the set.
    std::set<std::string> keptValues;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".k.unreadable-")) keptValues.insert(readFile(entry.path()));
    }
    EXPECT_EQ(keptValues, (std::set<std::string>{damaged, damaged + "2"}));
}

TEST_F(FileKeyValueStoreTest, UpdateWritesOnlyWhatChanges) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    ASSERT_TRUE(store.write("k", "v"));
    const ino_t before = inodeOf(store.pathForKey("k"));

    // Both calls succeed without writing: the first returns the stored bytes unchanged, the second
    // returns nullopt. True therefore means "nothing failed", not "something was written".
    EXPECT_TRUE(store.update("k", [](const auto& stored) { return stored; }));
    EXPECT_TRUE(store.update("k", [](const auto&) { return std::optional<std::string>(); }));
    EXPECT_EQ(inodeOf(store.pathForKey("k")), before);
    EXPECT_EQ(store.read("k"), "v");

    EXPECT_TRUE(store.update("k", [](const auto& stored) { return *stored + "w"; }));
    EXPECT_EQ(store.read("k"), "vw");
    EXPECT_NE(inodeOf(store.pathForKey("k")), before);
}

TEST_F(FileKeyValueStoreTest, UpdateTogetherWritesTheSameBytesToBothStores) {
    FileKeyValueStore first(directory + "/a", FileKeyValueStore::Watching::off);
    FileKeyValueStore second(directory + "/b", FileKeyValueStore::Watching::off);
    ASSERT_TRUE(first.write("k", "1"));
    ASSERT_TRUE(second.write("k", "2"));
    ASSERT_TRUE(orvane::platform::updateTogether(
        first, second, "k", [](const auto& inFirst, const auto& inSecond) {
            // Joining the values in order shows which store each argument came from: "1" and "2"
            // give "12", never "21". A "-" marks an absent value, so the new key below gives "--".
            return std::optional<std::string>(inFirst.value_or("-") + inSecond.value_or("-"));
        }));
    EXPECT_EQ(first.read("k"), "12");
    EXPECT_EQ(second.read("k"), "12");
    ASSERT_TRUE(orvane::platform::updateTogether(
        first, second, "new", [](const auto& inFirst, const auto& inSecond) {
            return std::optional<std::string>(inFirst.value_or("-") + inSecond.value_or("-"));
        }));
    EXPECT_EQ(first.read("new"), "--");
    EXPECT_EQ(second.read("new"), "--");
}

TEST_F(FileKeyValueStoreTest, XdgVariablesChooseTheDirectories) {
    const std::string config = temp.path() + "/config";
    const std::string data = temp.path() + "/data";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The environment is changed for the whole process and stays changed after this test; the
    // other tests here pass their directories explicitly and do not depend on it.
    EXPECT_EQ(FileKeyValueStore::openPreferences()->directory(), config + "/orvane/preferences");
    EXPECT_EQ(FileKeyValueStore::openCloud()->directory(), data + "/orvane/cloud-kv");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/orvane/cloud-kv"));

    // Relative values are not base directories and fall back to the home directory.
    ::setenv("HOME", temp.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileKeyValueStore::openPreferences()->directory(),
              temp.path() + "/.config/orvane/preferences");
    EXPECT_EQ(FileKeyValueStore::openCloud()->directory(),
              temp.path() + "/.local/share/orvane/cloud-kv");
}

// Each thread adds its members by read-merge-write on the same key. If two updates could overlap,
// the later write would drop the line the earlier one added, and the final count would fall short
// of 4 * 40 = 160.
TEST_F(FileKeyValueStoreTest, ConcurrentThreadsNeverLoseAMember) {
    constexpr int threads = 4;
    constexpr int perThread = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            // A store object per thread, as separate windows or libraries would have.
            FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
            for (int i = 0; i < perThread; ++i) {
                // Names such as "t2-17" are unique across threads, so the distinct lines at the
                // end count exactly the updates that survived.
                const std::string member = "t" + std::to_string(t) + "-" + std::to_string(i);
                EXPECT_TRUE(store.update("set", [&](const std::optional<std::string>& stored) {
                    return orvane::test::withLine(stored.value_or(""), member);
                }));
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    EXPECT_EQ(linesOf(store.read("set").value_or("")).size(),
              static_cast<std::size_t>(threads * perThread));
}

TEST_F(FileKeyValueStoreTest, ConcurrentProcessesNeverLoseAMember) {
    constexpr int processes = 4;
    constexpr int perProcess = 40;
    std::filesystem::create_directories(directory);
    std::vector<pid_t> pids;
    for (int p = 0; p < processes; ++p) {
        pids.push_back(spawnHelper(
            {"append", directory, "set", "p" + std::to_string(p), std::to_string(perProcess)}));
        // The test must stop on -1 here, because waitpid takes that value to mean any child
        // instead of a particular one.
        ASSERT_GT(pids.back(), 0);
    }
    for (const pid_t pid : pids) {
        const int status = waitForExit(pid);
        // WEXITSTATUS has a meaning only for a process that exited by itself, hence the WIFEXITED
        // test before it.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    const auto lines = linesOf(store.read("set").value_or(""));
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(processes * perProcess));
    // The count alone would accept wrong names. With 160 distinct lines and all 160 expected names
    // among them, there is neither a lost nor a foreign member.
    for (int p = 0; p < processes; ++p) {
        for (int i = 0; i < perProcess; ++i)
            EXPECT_TRUE(lines.contains("p" + std::to_string(p) + "-" + std::to_string(i)));
    }
}

TEST_F(FileKeyValueStoreTest, AWriteThatRunsOutOfSpaceKeepsTheOldValueAndFails) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    const std::string old = orvane::test::checkedPayload(1000, 3);
    ASSERT_TRUE(store.write("k", old));
    // Sizes either side of the space left, and one larger than a single write call.
    for (const char* size : {"5000", "65536", "900000"}) {
        // 1 << 8 is the raw wait status for exit code 1, so the helper must have reported the
        // failure itself; a helper killed by a signal would give a different status.
        EXPECT_EQ(waitForExit(spawnHelper({"fill", directory, "k", size, "4096"})), 1 << 8) << size;
        EXPECT_EQ(store.read("k"), old) << size;
    }
    // 4000 bytes fit within 4096, which shows that the failures before it left the key writable.
    ASSERT_EQ(waitForExit(spawnHelper({"fill", directory, "k", "4000", "4096"})), 0);
    EXPECT_TRUE(orvane::test::isCheckedPayload(*store.read("k")));
    // Nothing half-written stays behind.
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        EXPECT_EQ(entry.path().filename(), "k");
}

TEST_F(FileKeyValueStoreTest, AWriterKilledAtAnyMomentNeverLeavesATornFile) {
    std::filesystem::create_directories(directory);
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::off);
    // The fixed seed repeats the same sequence of delays on each run, though the scheduling of the
    // processes still varies.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> microseconds(0, 60'000);
    // Every write replaces the file with a new one, so a new inode means the writer has written.
    const std::string path = directory + "/" + orvane::platform::fileNameForKey("payload");
    // Gives 0 while the file does not exist, so in the first round the writer's first file already
    // counts as a change.
    const auto inode = [&] {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : ino_t{0};
    };
    for (int round = 0; round < 50; ++round) {
        // Has to be taken before the writer starts; otherwise its first write could be mistaken
        // for the old state.
        const ino_t before = inode();
        const pid_t pid = spawnHelper({"churn", directory, "payload"});
        // Also guards the kill below: with a pid of -1, kill would signal every process this user
        // may signal.
        ASSERT_GT(pid, 0);
        // The kill lands at a random moment of a writer that is writing, however slowly the
        // machine started it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (inode() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const bool wrote = inode() != before;
        // Waits up to 60 ms more, so that the kill falls at varying points of the writes that
        // follow the first one.
        if (wrote) std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
        ::kill(pid, SIGKILL);
        // The child is reaped before the assertions, which leave the test at once when they fail
        // and would otherwise leave it behind unreaped.
        const int status = waitForExit(pid);
        ASSERT_TRUE(wrote) << "the writer wrote nothing in a minute, round " << round;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
        // It has written at least once, so a whole payload is there, whenever it was killed.
        const auto bytes = store.read("payload");
        ASSERT_TRUE(bytes) << "round " << round;
        // A payload that carries its own check exposes a file mixed from two writes or cut short,
        // which a test for mere presence would miss.
        ASSERT_TRUE(orvane::test::isCheckedPayload(*bytes)) << "round " << round;
    }
    // The next writer reuses what a killed one left behind.
    ASSERT_TRUE(store.write("payload", orvane::test::checkedPayload(10, 1)));
    EXPECT_TRUE(orvane::test::isCheckedPayload(*store.read("payload")));
}

TEST_F(FileKeyValueStoreTest, ChangesFromOtherProcessesAreSignalledButOwnWritesAreNot) {
    FileKeyValueStore store(directory, FileKeyValueStore::Watching::on);
    std::vector<std::string> received;
    // The observer fills `received` by reference, without a lock, as it runs while this thread
    // pumps events. `received` is declared before the subscription so that it outlives it.
    auto subscription = store.observeExternalChanges([&](const std::vector<std::string>& keys) {
        received.insert(received.end(), keys.begin(), keys.end());
    });
    ASSERT_TRUE(store.write("mine", "1"));
    // Running the event loop after each own write gives a wrong signal the chance to arrive. It
    // would put "mine" into `received`, and the exact comparison with "theirs" further down would
    // fail.
    QCoreApplication::processEvents();
    ASSERT_TRUE(store.write("mine", "2"));
    QCoreApplication::processEvents();

    // Another application of the family writing through the store.
    ASSERT_EQ(waitForExit(spawnHelper({"put", directory, "theirs", "2"})), 0);
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"theirs"});

    // A sync engine bringing a file from another machine by rename, and one rewriting in place.
    received.clear();
    const std::string synced = store.pathForKey("synced");
    // The content is first written under a hidden name that maps to no key and then renamed, so
    // exactly one key, "synced", may be reported.
    ASSERT_EQ(std::system(("printf 3 > '" + directory + "/.syncing' && mv '" + directory +
                           "/.syncing' '" + synced + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<std::string>{"synced"});
    received.clear();
    // Appending keeps the inode and changes the content from "3" to "34". An in-place change may
    // be signalled more than once, so the check looks at the last key received and not at the
    // whole list.
    ASSERT_EQ(std::system(("printf 4 >> '" + synced + "'").c_str()), 0);
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received.back(), "synced");
    EXPECT_EQ(store.read("synced"), "34");
    // An in-place rewrite of a file this process replaced earlier is noticed too.
    received.clear();
    // "mine" was written twice by rename, so a watch set on its first file would no longer refer
    // to the current one. This passes only if the watch has moved on to the replacement.
    ASSERT_EQ(std::system(("printf 5 >> '" + store.pathForKey("mine") + "'").c_str()), 0);
    ASSERT_TRUE(waitFor([&] { return !received.empty(); }));
    EXPECT_EQ(received.back(), "mine");

    // Once the subscription is gone, nothing more arrives.
    subscription.reset();
    // Cleared after the reset, so that signals delivered while the subscription still lived do not
    // count.
    received.clear();
    ASSERT_EQ(waitForExit(spawnHelper({"put", directory, "theirs", "5"})), 0);
    // The absence of a call cannot be waited for as a condition, so the event loop is kept running
    // for 300 ms, in turns of at most 20 ms, to let a late signal show itself.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(received.empty());
}
