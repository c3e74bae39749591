// The tool's own files: a file made new never writes through a name that is taken already; a
// file is read only when it is a regular one, without ever waiting on what it is; scratch
// files live where nobody else can place anything.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>

#include "commands.h"
#include "files.h"
#include "kzd_fixture.h"

namespace kzdtest {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        fclose(f);
    }
    return text;
}

TEST_F(KzdTest, ANewFileIsNeverMadeOverANameThatIsTaken) {
    const std::string taken = Write("kept as it is");
    EXPECT_EQ(kzd::CreateNewFile(taken), nullptr);
    EXPECT_EQ(Contents(taken), "kept as it is");

    const std::string fresh = taken + ".new";
    FILE* f = kzd::CreateNewFile(fresh);
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    fclose(f);
    EXPECT_EQ(Contents(fresh), "new");
    remove(fresh.c_str());
}

TEST_F(KzdTest, ReplacingAFileLeavesNoTemporaryBehind) {
    const std::string path = Write("old");
    // One left by an earlier run that was cut short is no obstacle.
    if (FILE* stale = fopen((path + ".kzd-fmt").c_str(), "wb")) fclose(stale);
    ASSERT_TRUE(kzd::WriteInPlace(path, "new text"));
    EXPECT_EQ(Contents(path), "new text");
    EXPECT_EQ(fopen((path + ".kzd-fmt").c_str(), "rb"), nullptr);
}

// A directory of the test's own, removed with what it holds.
class Directory {
public:
    explicit Directory(const std::string& name) : path_(fs::absolute(name)) {
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directory(path_);
    }
    ~Directory() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string path() const { return path_.string(); }
    size_t Entries() const {
        size_t n = 0;
        for (auto it = fs::directory_iterator(path_); it != fs::directory_iterator(); ++it) ++n;
        return n;
    }

private:
    fs::path path_;
};

TEST_F(KzdTest, OnlyARegularFileIsRead) {
    Directory dir("kzd_read_regular");
    kzscratch::Write(dir / "plain", "text");
    struct Case {
        const char* name;
        kzd::ReadOutcome outcome;
        const char* bytes;
    };
    std::vector<Case> cases = {
        {"plain", kzd::ReadOutcome::kRead, "text"},
        {"missing", kzd::ReadOutcome::kMissing, ""},
        {".", kzd::ReadOutcome::kDirectory, ""},
    };
#ifndef _WIN32
    // A link counts as what it names: a regular file is read through it, a device is not,
    // and a FIFO that nobody writes to is refused at once instead of waited on.
    ASSERT_EQ(symlink((dir / "plain").c_str(), (dir / "to-plain").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "to-zero").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink((dir / "fifo").c_str(), (dir / "to-fifo").c_str()), 0);
    cases.push_back({"to-plain", kzd::ReadOutcome::kRead, "text"});
    cases.push_back({"to-zero", kzd::ReadOutcome::kNotRegular, ""});
    cases.push_back({"fifo", kzd::ReadOutcome::kNotRegular, ""});
    cases.push_back({"to-fifo", kzd::ReadOutcome::kNotRegular, ""});
#endif
    for (const Case& c : cases) {
        std::string bytes = "left over";
        int error = 0;
        EXPECT_EQ(kzd::ReadRegularFile(dir / c.name, &bytes, &error), c.outcome) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
}

TEST_F(KzdTest, AScratchDirectoryIsNewPrivateAndRemovedWithItsFiles) {
    std::string first, file;
    {
        kzd::ScratchDirectory a, b;
        std::string problem;
        ASSERT_TRUE(a.Make(&problem)) << problem;
        ASSERT_TRUE(b.Make(&problem)) << problem;
        EXPECT_NE(a.path(), b.path());
        first = a.path();
#ifndef _WIN32
        struct stat st;
        ASSERT_EQ(stat(first.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
        file = a.Write("layout.kzd", "cata { }");
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(Contents(file), "cata { }");
        EXPECT_EQ(a.Write("layout.kzd", "again"), "") << "a name is written once";
    }
    std::error_code ec;
    EXPECT_FALSE(fs::exists(fs::u8path(file), ec));
    EXPECT_FALSE(fs::exists(fs::u8path(first), ec));
}

#if !defined(_WIN32) && defined(KZD_PROGRAM)
// Runs the program with args and TMPDIR set, killed after 30 seconds: a run that waits on a
// file for good, or reads one without end, fails instead of hanging the suite. Answers the
// exit code, or -1 when it did not end by itself.
int RunProgram(const std::vector<std::string>& args, const std::string& tmpdir = "") {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        if (!tmpdir.empty()) setenv("TMPDIR", tmpdir.c_str(), 1);
        if (FILE* quiet = freopen("/dev/null", "w", stderr)) (void)quiet;
        std::vector<char*> argv;
        std::string program = KZD_PROGRAM;
        argv.push_back(&program[0]);
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whatever stands beside a layout in the place of its looks, or in the place of the layout
// itself, is never waited on nor read without end.
TEST_F(KzdTest, WhatStandsBesideALayoutNeitherBlocksNorSpins) {
    Directory dir("kzd_beside");
    const std::string layout = dir / "main.kzd";
    kzscratch::Write(layout, "cata { elem { name { main } } }");
    ASSERT_EQ(mkfifo((dir / "fifo.kzd").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir / "zero.kzd").c_str()), 0);
    struct Case {
        const char* looks;  // what main.kzi is: a FIFO, a link to /dev/zero
        const char* file;   // the layout named on the command line
        int code;
    } cases[] = {
        {"fifo", "main.kzd", 0},
        {"zero", "main.kzd", 0},
        {nullptr, "fifo.kzd", 1},
        {nullptr, "zero.kzd", 1},
    };
    for (const Case& c : cases) {
        remove((dir / "main.kzi").c_str());
        const std::string looks = c.looks ? c.looks : "";
        if (looks == "fifo") {
            ASSERT_EQ(mkfifo((dir / "main.kzi").c_str(), 0600), 0);
        } else if (looks == "zero") {
            ASSERT_EQ(symlink("/dev/zero", (dir / "main.kzi").c_str()), 0);
        }
        for (const char* command : {"check", "tree"})
            EXPECT_EQ(RunProgram({command, dir / c.file}), c.code)
                << command << " " << c.file << " beside " << (c.looks ? c.looks : "nothing");
        EXPECT_EQ(RunProgram({"render", dir / c.file, "--size", "20x20", "-o", dir / "out.png"}),
                  c.code)
            << c.file;
    }
    // The looks that are not read are named, once.
    remove((dir / "main.kzi").c_str());
    ASSERT_EQ(mkfifo((dir / "main.kzi").c_str(), 0600), 0);
    const Result r = Run({"check", layout});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "kzd: " + (dir / "main.kzi") +
                         ": is not a regular file; the built-in looks are used\n");
}

// The scratch files of a check stand in a directory of its own: what an earlier process of
// the same id left in the shared temporary directory when it was killed (its files, FIFOs
// and links at every name it might have used) neither stops the check nor is read by it, and
// the check leaves the directory as it found it.
TEST_F(KzdTest, AChecksScratchFilesAreOutOfEverybodysReach) {
    Directory dir("kzd_shared_tmp");
    const std::string pid = std::to_string(getpid());
    for (int n = 1; n <= 200; ++n) {
        const std::string stem = dir / ("kzd-lsp-" + pid + "-" + std::to_string(n));
        kzscratch::Write(stem + ".kzd", "cata { elem { }");
        ASSERT_EQ(mkfifo((stem + ".kzi").c_str(), 0600), 0);
        ASSERT_EQ(symlink("/dev/zero", (stem + ".kzdlink").c_str()), 0);
    }
    const size_t before = dir.Entries();
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", dir.path().c_str(), 1);
    std::vector<kzd::Diagnostic> found;
    std::string problem;
    const bool checked = kzd::CheckText("cata { elem { szie { } } }", {}, &found, &problem);
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(checked) << problem;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "'szie' is not read by elem (skipped); did you mean 'size'?");
    EXPECT_EQ(dir.Entries(), before);
}

// A check killed while it runs leaves at most its own scratch directory behind; the next one
// in the same place checks as if it were not there, and leaves nothing.
TEST_F(KzdTest, AKilledCheckLeavesNothingTheNextTripsOn) {
    Directory dir("kzd_killed_tmp");
    Directory files("kzd_killed_files");
    std::string big = "cata { elem { }";
    for (int i = 0; i < 20000; ++i) big += " elem { szie { } }";
    big += " }";
    const std::string layout = files / "big.kzd";
    kzscratch::Write(layout, big);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", dir.path().c_str(), 1);
        if (FILE* quiet = freopen("/dev/null", "w", stderr)) (void)quiet;
        execl(KZD_PROGRAM, KZD_PROGRAM, "check", layout.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Killed once its scratch directory is there (or once it has ended).
    for (int i = 0; i < 2000 && dir.Entries() == 0; ++i) usleep(1000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const size_t left = dir.Entries();
    EXPECT_LE(left, 1u);
    EXPECT_EQ(RunProgram({"check", layout}, dir.path()), 0);
    EXPECT_EQ(dir.Entries(), left);
}
#endif

}  // namespace
}  // namespace kzdtest
