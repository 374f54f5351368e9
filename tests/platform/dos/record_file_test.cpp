/*
 * Checks fixed-size record access to files through dos::RecordFile. Each test but the last writes
 * a file with TempDir::Write, opens it under a name in other letter case, and compares what the
 * record calls return with the known bytes. Records() builds content in which neighbouring records
 * differ, so a read at a wrong position shows up as a wrong letter.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "tests/platform/dos/drive_env.h"
#include "tests/support/temp_dir.h"

namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the directory outlasts env_.
  TempDir dir_;
  DriveEnv env_;
};

// Records(3, 4) gives "AAAABBBBCCCC"; the letters start again at A after 26 records.
std::string Records(int count, std::size_t size) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(size, static_cast<char>('A' + i % 26));
  return bytes;
}

TEST_F(RecordFileTest, SequentialReadUntilEof) {
  TempDir::Write("USER.LST", Records(3, 4));
  dos::RecordFile file("user.lst", 4);
  file.Open();
  EXPECT_EQ(file.RecordCount(), 3u);
  std::string seen;
  std::array<char, 4> record{};
  while (!file.Eof()) {
    file.Read(record.data());
    seen += record[0];
  }
  EXPECT_EQ(seen, "ABC");
  EXPECT_EQ(file.TryRead(record.data()), dos::ReadPastEnd);
  file.Close();
}

// The file has 2 * 4 + 2 = 10 bytes. The count rounds down to 2, yet Eof compares with the real
// end: after two reads the position is 8, not 10.
TEST_F(RecordFileTest, PartialLastRecordIsReadPastEnd) {
  TempDir::Write("user.lst", Records(2, 4) + "xy");
  dos::RecordFile file("USER.LST", 4);
  file.Open();
  EXPECT_EQ(file.RecordCount(), 2u);
  std::array<char, 4> record{};
  EXPECT_EQ(file.TryRead(record.data()), 0);
  EXPECT_EQ(file.TryRead(record.data()), 0);
  EXPECT_FALSE(file.Eof()) << "the two trailing bytes are still ahead";
  EXPECT_EQ(file.TryRead(record.data()), dos::ReadPastEnd);
  file.Close();
}

TEST_F(RecordFileTest, ScanLongerThanTheReadAhead) {
  constexpr int Count = 300;  // 300 x 585 bytes: several read-ahead fills
  TempDir::Write("big.lst", Records(Count, 585));
  dos::RecordFile file("BIG.LST", 585);
  file.Open();
  std::array<char, 585> record{};
  int n = 0;
  while (!file.Eof()) {
    // ASSERT leaves the test at the first failed read, so a read that makes no progress cannot
    // keep this loop running.
    ASSERT_EQ(file.TryRead(record.data()), 0) << n;
    ASSERT_EQ(record[0], static_cast<char>('A' + n % 26)) << n;
    ASSERT_EQ(record[584], static_cast<char>('A' + n % 26)) << n;
    ++n;
  }
  EXPECT_EQ(n, Count);
  file.Close();
}

TEST_F(RecordFileTest, SeekWriteAndReadBack) {
  TempDir::Write("exit.bbs", Records(3, 4));
  dos::RecordFile file("EXIT.BBS", 4);
  file.Open();
  std::array<char, 4> record{};
  file.Read(record.data());  // fills the read-ahead
  file.Seek(1);
  file.Write("wxyz");
  file.Seek(1);
  file.Read(record.data());
  EXPECT_EQ(std::string(record.data(), 4), "wxyz") << "a write is never hidden by old read-ahead";
  file.Seek(3);
  EXPECT_TRUE(file.Eof());
  file.Write("tail");
  EXPECT_EQ(file.RecordCount(), 4u);
  // Truncation cuts at the current record: 4 records of 4 bytes become 8 bytes.
  file.Seek(2);
  EXPECT_EQ(file.TryTruncate(), 0);
  EXPECT_EQ(file.RecordCount(), 2u);
  // Seeking past the end is accepted; the read that follows reports it.
  file.Seek(7);
  EXPECT_EQ(file.TryRead(record.data()), dos::ReadPastEnd);
  file.Close();
  EXPECT_EQ(TempDir::Read("exit.bbs"), "AAAAwxyz");
}

TEST_F(RecordFileTest, OpenErrors) {
  dos::RecordFile missing("NONE.LST", 4);
  EXPECT_EQ(missing.TryOpen(), dos::FileNotFound);
  std::array<char, 4> record{};
  EXPECT_EQ(missing.TryRead(record.data()), dos::FileNotOpen);
  EXPECT_EQ(missing.TryClose(), dos::FileNotOpen);
  dos::RecordFile nopath("NODIR\\NONE.LST", 4);
  EXPECT_EQ(nopath.TryOpen(), dos::PathNotFound);
}

}  // namespace
