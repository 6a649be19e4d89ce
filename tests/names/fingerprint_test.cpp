// Fingerprints of files: the XXH3-128 of their bytes with size and modification time, the errors
// of what is not a readable regular file, and the pool: results in order, progress, cancellation,
// and files that change while they are read.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xxhash.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "tests/support/temp_home.h"

namespace {

using names::FingerprintFile;
using names::FingerprintFiles;
using names::FingerprintResult;
using names::FingerprintStatus;
using names::HashOptions;
using names::HashProgress;

// Makes test bytes that depend only on size and seed, so a test can call it again for the same
// content instead of keeping a copy. The arithmetic wraps at 32 bits, and each byte is the top one
// of x because the low bits of such a generator repeat after short periods.
std::string Content(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Hashes the bytes in one call, as a reference for the code under test, which reads in blocks. The
// high half comes first in ContentHash.
names::ContentHash Expected(const std::string& bytes) {
  const XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
  return {hash.high64, hash.low64};
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
// after a failed stat the zeroed st gives 0. The seconds are widened before the multiplication so
// that it is done in 64 bits.
std::int64_t MtimeNs(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

TEST(Fingerprint, HashesTheWholeContentAcrossBlocks) {
  TempHome home;
  // The sizes sit on the edges of a 4096-byte block: nothing, one byte, exactly one block, one
  // byte over, and 1228817 bytes, which are 300 full blocks and a rest of 17.
  const struct {
    const char* name;
    std::size_t size;
  } cases[] = {{"empty", 0}, {"one", 1}, {"block", 4096}, {"block+1", 4097}, {"large", 3 * 4096 * 100 + 17}};
  for (const auto& c : cases) {
    const std::string bytes = Content(c.size, static_cast<unsigned>(c.size));
    const std::string path = home.write(c.name, bytes);
    const FingerprintResult got = FingerprintFile(path, HashOptions{.block_bytes = 4096});
    ASSERT_EQ(got.status, FingerprintStatus::Done) << c.name;
    EXPECT_EQ(got.fingerprint.size, c.size) << c.name;
    EXPECT_EQ(got.fingerprint.hash, Expected(bytes)) << c.name;
    EXPECT_EQ(got.fingerprint.mtime_ns, MtimeNs(path)) << c.name;
  }
}

// Pinned, so that a change of algorithm or of seed cannot pass unseen: xxhsum -H2 prints these.
TEST(Fingerprint, KnownHashesStayTheSame) {
  // Expected() uses the linked library and would change along with it, so only fixed digits can
  // show such a change. They also pin the text form of Hex(): 32 lower-case digits.
  TempHome home;
  const FingerprintResult empty = FingerprintFile(home.write("empty", ""));
  ASSERT_EQ(empty.status, FingerprintStatus::Done);
  EXPECT_EQ(empty.fingerprint.hash.Hex(), "99aa06d3014798d86001c324468d497f");
  const FingerprintResult abc = FingerprintFile(home.write("abc", "abc"));
  ASSERT_EQ(abc.status, FingerprintStatus::Done);
  EXPECT_EQ(abc.fingerprint.hash.Hex(), "06b05ab6733a618578af5f94892f3950");
}

TEST(Fingerprint, WhatIsNoReadableRegularFileFailsWithItsErrno) {
  TempHome home;
  const std::string folder = home.mkdir("folder");
  const std::string fifo = home.host("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string target = home.write("target.jpg", "bytes");
  const std::string link = home.host("link.jpg");
  // The link leads to a readable file, so ELOOP can only come from refusing the link itself, not
  // from its target.
  std::filesystem::create_symlink(target, link);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {home.host("missing.jpg"), ENOENT},
      {home.host("missing/inside.jpg"), ENOENT},
      {target + "/inside", ENOTDIR},
      {folder, EISDIR},
      {fifo, EINVAL},  // no writer: opening it for reading would block without O_NONBLOCK
      {link, ELOOP},
      {"/dev/null", EINVAL},
      {"/proc/self/mem", EIO},  // a regular file whose first read fails
  };
  for (const auto& c : cases) {
    const FingerprintResult got = FingerprintFile(c.path);
    EXPECT_EQ(got.status, FingerprintStatus::Failed) << c.path;
    EXPECT_EQ(got.error, c.error) << c.path;
  }
}

// Root reads every file, so there (as in CI) a child process takes the user id of nobody first.
TEST(Fingerprint, UnreadableFileFailsWithEacces) {
  TempHome home;
  // The child may run as another user and must still be able to pass through the folder. Otherwise
  // EACCES would come from the folder and the test would pass without ever trying the file's own
  // mode.
  ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
  const std::string path = home.write("secret.jpg", "bytes");
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Giving up root cannot be undone, so it happens in a child and the test process keeps its
  // rights for the tests that follow.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group. A child that is not root skips both calls.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // The child reports by its exit code alone, and _exit ends it without running destructors, so
    // the temporary folder is left to the parent.
    const FingerprintResult got = FingerprintFile(path);
    ::_exit(got.status == FingerprintStatus::Failed && got.error == EACCES ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
  // stop the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not refused with EACCES, 2: could not become nobody";
}

TEST(FingerprintFiles, GivesEachFileItsOwnResultInOrderWithProgress) {
  TempHome home;
  std::vector<std::string> paths, contents;
  std::uint64_t total_bytes = 0;
  for (int i = 0; i < 300; ++i) {
    // The sizes run from 0 up to just under 70000 and wrap around, as in 69790 for i = 70 and 787
    // for i = 71, so empty, short and many-block files are mixed among the threads.
    contents.push_back(Content(static_cast<std::size_t>(i) * 997 % 70000, static_cast<unsigned>(i)));
    total_bytes += contents.back().size();
    paths.push_back(home.write("pic" + std::to_string(i) + ".jpg", contents.back()));
  }
  paths.insert(paths.begin() + 150, home.host("missing.jpg"));
  // An empty placeholder keeps contents in step with paths, so that index i means the same file in
  // both; total_bytes is not touched by it.
  contents.insert(contents.begin() + 150, "");

  std::vector<HashProgress> seen;  // the calls come one at a time
  const auto results = FingerprintFiles(
      paths, HashOptions{.threads = 8, .block_bytes = 8192, .progress = [&](const HashProgress& p) { seen.push_back(p); }});
  ASSERT_EQ(results.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i == 150) {
      EXPECT_EQ(results[i].status, FingerprintStatus::Failed);
      EXPECT_EQ(results[i].error, ENOENT);
      continue;
    }
    ASSERT_EQ(results[i].status, FingerprintStatus::Done) << paths[i];
    EXPECT_EQ(results[i].fingerprint.hash, Expected(contents[i])) << paths[i];
    EXPECT_EQ(results[i].fingerprint.size, contents[i].size()) << paths[i];
  }
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].files_done, seen[i - 1].files_done);
    EXPECT_GE(seen[i].bytes_done, seen[i - 1].bytes_done);
  }
  // The missing file counts as done although it failed, so 301 of 301 are reached, while the bytes
  // are those of the 300 real files.
  EXPECT_EQ(seen.back().files_done, paths.size());
  EXPECT_EQ(seen.back().files_total, paths.size());
  EXPECT_EQ(seen.back().bytes_done, total_bytes);
}

TEST(FingerprintFiles, CancelStopsBetweenBlocksAndLeavesTheRestUnread) {
  TempHome home;
  std::vector<std::string> paths, contents;
  for (int i = 0; i < 40; ++i) {
    contents.push_back(Content(256 * 1024, static_cast<unsigned>(i)));
    paths.push_back(home.write("pic" + std::to_string(i) + ".jpg", contents.back()));
  }
  // Atomic because the callback sets it while the hashing threads read it. It stays true after
  // this run, and the second call below relies on that.
  std::atomic<bool> cancel{false};
  const auto results = FingerprintFiles(paths, HashOptions{.threads = 4,
                                                           .block_bytes = 4096,
                                                           .progress =
                                                               [&](const HashProgress& p) {
                                                                 // Compared with >= since the count grows by whole
                                                                 // blocks from several threads; later calls just set
                                                                 // the flag again.
                                                                 if (p.bytes_done >= 2 * 1024 * 1024) cancel = true;
                                                               },
                                                           .cancel = &cancel});
  int done = 0, cancelled = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].status == FingerprintStatus::Done) {
      ++done;
      EXPECT_EQ(results[i].fingerprint.hash, Expected(contents[i]));
    } else {
      EXPECT_EQ(results[i].status, FingerprintStatus::Cancelled);
      ++cancelled;
    }
  }
  // When the flag is set, at least 2 MiB have been read, and four unfinished files of 256 KiB hold
  // less than 1 MiB of that, so some files must have been read to their end.
  EXPECT_GE(done, 1);
  EXPECT_LE(done, 12);  // 2 MiB is 8 files, and each of the 4 threads may finish the one it reads
  EXPECT_EQ(done + cancelled, 40);

  // Cancelled before the start, nothing is opened: not even a FIFO.
  ASSERT_EQ(::mkfifo(home.host("fifo").c_str(), 0600), 0);
  // An opened FIFO would give Failed with EINVAL, as in the errno test above, so Cancelled for it
  // shows that the flag is looked at first.
  const std::vector<std::string> late = {paths[0], home.host("fifo")};
  for (const FingerprintResult& r : FingerprintFiles(late, HashOptions{.cancel = &cancel})) {
    EXPECT_EQ(r.status, FingerprintStatus::Cancelled);
  }
}

TEST(FingerprintFiles, FileThatChangesSizeWhileReadIsReportedChanged) {
  TempHome home;
  const std::string grows = home.write("grows.jpg", Content(64 * 1024, 1));
  const std::string shrinks = home.write("shrinks.jpg", Content(64 * 1024, 2));
  const std::string steady = home.write("steady.jpg", Content(64 * 1024, 3));
  for (const std::string& path : {grows, shrinks}) {
    bool touched = false;
    const std::vector<std::string> batch = {path, steady};
    // One thread takes the batch in order, so the first bytes reported belong to the file to be
    // changed. At 4096 bytes a block, 15 of its 16 blocks are still to be read then.
    const auto results = FingerprintFiles(
        batch, HashOptions{.threads = 1, .block_bytes = 4096, .progress = [&](const HashProgress& p) {
                             if (touched || p.bytes_done == 0) return;
                             touched = true;  // after the first block of the first file
                             if (path == grows) {
                               // The temporary stream closes at the end of this statement, so the
                               // added bytes are in the file before reading goes on.
                               std::ofstream(path, std::ios::app) << "more bytes";
                             } else {
                               // 1000 bytes is less than the block already read, so the next read
                               // finds the end of the file at once.
                               std::filesystem::resize_file(path, 1000);
                             }
                           }});
    EXPECT_EQ(results[0].status, FingerprintStatus::Changed) << path;
    // The change to the first file must not spill over into the next one, which the same thread
    // reads afterwards.
    ASSERT_EQ(results[1].status, FingerprintStatus::Done);
    EXPECT_EQ(results[1].fingerprint.hash, Expected(Content(64 * 1024, 3)));
  }
}

}  // namespace
