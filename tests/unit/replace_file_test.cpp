/*
 * Tests writeFileReplacing against an in-memory ReplaceFileSystem. FakeFolder keeps the files in a
 * map and can be made to fail at creating the temporary file, partway through writing, at close or
 * at the move over the target. Each failure must return false, leave the old target byte for byte
 * and leave no other file. The second test shows that a temporary name already in use is stepped
 * past and kept, and that a missing target is simply created.
 */
#include "results/replace_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A folder of files in memory whose operations can be made to fail: the write after `writeBudget`
// bytes (a full disk), the close, the move over the target (a read-only target).
class FakeFolder final : public ReplaceFileSystem {
 public:
  std::map<std::string, std::string> files;
  // Bytes left before writes come up short; size_t(-1) is large enough never to run out here.
  size_t writeBudget = size_t(-1);
  bool failClose = false;
  bool failReplace = false;
  bool failCreate = false;

  // Refuses a path that already exists, so a temporary name held by another file is never reused
  // or truncated.
  bool createNew(const std::string& path) override {
    if (failCreate || files.count(path)) return false;
    files[path];
    open_ = path;
    return true;
  }
  // Writes at most the remaining budget and returns the count, so a short count is how a full disk
  // shows.
  size_t write(const char* data, size_t size) override {
    const size_t n = size < writeBudget ? size : writeBudget;
    writeBudget -= n;
    files[open_].append(data, n);
    return n;
  }
  bool close() override { return !failClose; }
  bool replace(const std::string& from, const std::string& to) override {
    if (failReplace || !files.count(from)) return false;
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  void remove(const std::string& path) override { files.erase(path); }

 private:
  std::string open_;
};

const std::string kTarget = "C:\\\xD0\x93\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB0\\race.csv";
const std::string kOld = "old,contents\r\n";

struct FailureCase {
  const char* label;
  size_t writeBudget;
  bool failClose;
  bool failReplace;
  bool failCreate;
};

TEST(WriteFileReplacing, AFailureAnywhereLeavesTheOldFileByteForByte) {
  const std::string text(200000, 'x');  // several pieces, so a full disk strikes in the middle
  const FailureCase cases[] = {
      {"disk full halfway", 100000, false, false, false},
      {"disk full at once", 0, false, false, false},
      {"close fails", size_t(-1), true, false, false},
      {"read-only target", size_t(-1), false, true, false},
      {"no temporary file", size_t(-1), false, false, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFolder folder;
    folder.files[kTarget] = kOld;
    folder.writeBudget = c.writeBudget;
    folder.failClose = c.failClose;
    folder.failReplace = c.failReplace;
    folder.failCreate = c.failCreate;
    EXPECT_FALSE(writeFileReplacing(folder, kTarget, text));
    EXPECT_EQ(folder.files[kTarget], kOld);
    EXPECT_EQ(folder.files.size(), 1u) << "the temporary file was left behind";
  }
}

TEST(WriteFileReplacing, ReplacesOrCreatesAndStepsPastTakenTemporaryNames) {
  FakeFolder folder;
  folder.files[kTarget] = kOld;
  // The first temporary name is occupied, so the writer must move on to the next one and leave
  // this file untouched.
  folder.files[temporaryNameBeside(kTarget, 0)] = "someone else's";
  ASSERT_TRUE(writeFileReplacing(folder, kTarget, "new\r\n"));
  EXPECT_EQ(folder.files[kTarget], "new\r\n");
  EXPECT_EQ(folder.files[temporaryNameBeside(kTarget, 0)], "someone else's");
  EXPECT_EQ(folder.files.size(), 2u);

  FakeFolder empty;
  ASSERT_TRUE(writeFileReplacing(empty, "race.json", ""));
  EXPECT_EQ(empty.files.count("race.json"), 1u);
  EXPECT_EQ(empty.files.size(), 1u);
}

}  // namespace
