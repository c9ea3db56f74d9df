// A part read by two threads in turns: the bytes come in order whichever
// thread read them, each buffer with its own study, and a failure comes
// where the reading failed, not before.

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <thread>

#include "core/io/AlternateReader.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "support/TempDir.h"

using namespace morlint;

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::size_t Buffer = 4096;
constexpr int InOrderFirst = 4;  // buffers read alone before the sharing begins

// Notes what it was given, and on which thread.
class TNotingStudy : public TBufferStudy {
 public:
  void Study(const std::uint8_t* data, std::size_t size) override {
    Data = data;
    Size = size;
    Sum = 0;
    for (std::size_t i = 0; i < size; ++i) Sum = Sum * 31 + data[i];
    Thread = std::this_thread::get_id();
  }
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  std::uint64_t Sum = 0;
  std::thread::id Thread;
};

TBytes RandomBytes(std::size_t size) {
  std::mt19937 random(5);
  TBytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

struct TReadBack {
  TBytes Bytes;
  int Buffers = 0;
  int StudiedHere = 0, StudiedElsewhere = 0;
  bool StudiesFit = true;  // each study was of the buffer it came with
};

// Reads from the current position to the end, a buffer at a time.
void ReadToEnd(TReadFile& file, TReadBack& back) {
  while (!file.AtEnd()) {
    const std::uint8_t* data = file.Data();
    const std::size_t size = file.Available();
    ++back.Buffers;
    if (const auto* study = static_cast<const TNotingStudy*>(file.Study())) {
      (study->Thread == std::this_thread::get_id() ? back.StudiedHere : back.StudiedElsewhere)++;
      back.StudiesFit = back.StudiesFit && study->Data == data && study->Size == size;
    }
    back.Bytes.insert(back.Bytes.end(), data, data + size);
    file.Skip(size);
  }
}

struct TFaultsOff {
  ~TFaultsOff() { SetFileSeam({}); }
};

// On one processor the reading is not shared, and there is nothing to test.
class SharedReading : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TAlternateReader::Worthwhile())
      GTEST_SKIP() << "this process may run on one processor only";
  }
};

}  // namespace

TEST_F(SharedReading, EveryByteComesInOrderWithTheStudyOfItsBuffer) {
  TTempDir dir;
  const TBytes bytes = RandomBytes(300 * Buffer + 1234);
  const std::string path = dir.Write("part.mpg", bytes);
  TReadFile file(path, Buffer);
  file.ShareReading([] { return std::make_unique<TNotingStudy>(); }, InOrderFirst);
  TReadBack back;
  ReadToEnd(file, back);
  EXPECT_TRUE(back.Bytes == bytes);
  EXPECT_TRUE(back.StudiesFit);
  // The first buffers are read alone and not studied; then the two threads
  // take turns.
  EXPECT_EQ(back.StudiedHere + back.StudiedElsewhere, back.Buffers - InOrderFirst);
  EXPECT_GE(back.StudiedElsewhere, 140);
  EXPECT_GE(back.StudiedHere, 140);
}

// A seek elsewhere ends the sharing, a seek within the buffer in hand does
// not; either way the bytes from there on are the file's.
TEST_F(SharedReading, SeeksGoOnFromWhereTheyLead) {
  TTempDir dir;
  const TBytes bytes = RandomBytes(100 * Buffer + 17);
  const std::string path = dir.Write("part.mpg", bytes);
  for (const std::uint64_t to : {std::uint64_t{1000}, std::uint64_t{77 * Buffer + 5}}) {
    TReadFile file(path, Buffer);
    file.ShareReading([] { return std::make_unique<TNotingStudy>(); }, InOrderFirst);
    while (file.Position() < 40 * Buffer) {
      ASSERT_FALSE(file.AtEnd());
      file.Skip(file.Available());
    }
    ASSERT_FALSE(file.AtEnd());
    file.Skip(7);  // inside the buffer in hand
    file.Seek(file.Position() - 3);
    EXPECT_EQ(*file.Data(), bytes[file.Position()]);
    file.Seek(to);
    TReadBack back;
    ReadToEnd(file, back);
    EXPECT_TRUE(back.Bytes == TBytes(bytes.begin() + static_cast<long>(to), bytes.end())) << to;
    EXPECT_TRUE(back.StudiesFit) << to;
  }
}

// The read that fails, on this thread or on the other, fails the reading at
// its offset once every byte before it has been handed out.
TEST_F(SharedReading, AFailureComesWhereTheReadingFailed) {
  TTempDir dir;
  const TBytes bytes = RandomBytes(60 * Buffer);
  const std::string path = dir.Write("part.mpg", bytes);
  const TFaultsOff faultsOff;
  for (const std::uint64_t at : {std::uint64_t{21 * Buffer}, std::uint64_t{30 * Buffer}}) {
    SetFileSeam({.Open = {},
                 .Read =
                     [path, at](const std::string& name, std::uint64_t offset) {
                       return name == path && offset == at ? EIO : 0;
                     },
                 .Flushed = {},
                 .Thread = {}});
    TReadFile file(path, Buffer);
    file.ShareReading([] { return std::make_unique<TNotingStudy>(); }, InOrderFirst);
    TReadBack back;
    try {
      ReadToEnd(file, back);
      ADD_FAILURE() << "no failure at " << at;
    } catch (const TError& e) {
      EXPECT_EQ(e.Code(), SystemError(EIO));
      EXPECT_EQ(e.Offset(), at);
    }
    EXPECT_TRUE(back.Bytes == TBytes(bytes.begin(), bytes.begin() + static_cast<long>(at))) << at;
    EXPECT_GE(back.StudiedElsewhere, 5) << at;
  }
}

// No second thread to be had (EAGAIN), the reading goes on alone with the
// same bytes.
TEST_F(SharedReading, WithoutASecondThreadTheReadingGoesOnAlone) {
  TTempDir dir;
  const TBytes bytes = RandomBytes(80 * Buffer + 99);
  const std::string path = dir.Write("part.mpg", bytes);
  const TFaultsOff faultsOff;
  int refused = 0;
  SetFileSeam({.Open = {}, .Read = {}, .Flushed = {}, .Thread = [&refused] {
                 ++refused;
                 return EAGAIN;
               }});
  TReadFile file(path, Buffer);
  file.ShareReading([] { return std::make_unique<TNotingStudy>(); }, InOrderFirst);
  TReadBack back;
  ReadToEnd(file, back);
  EXPECT_TRUE(back.Bytes == bytes);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(back.StudiedElsewhere, 0);
}

// Closed while the other thread reads ahead, the file keeps the bytes in hand.
TEST_F(SharedReading, CloseKeepsTheBytesInHand) {
  TTempDir dir;
  const TBytes bytes = RandomBytes(50 * Buffer);
  const std::string path = dir.Write("part.mpg", bytes);
  TReadFile file(path, Buffer);
  file.ShareReading([] { return std::make_unique<TNotingStudy>(); }, InOrderFirst);
  for (int i = 0; i < 10; ++i) {
    ASSERT_FALSE(file.AtEnd());
    file.Skip(file.Available());
  }
  ASSERT_FALSE(file.AtEnd());
  const std::uint64_t at = file.Position();
  const TBytes inHand(file.Data(), file.Data() + file.Available());
  file.Close();
  EXPECT_TRUE(TBytes(file.Data(), file.Data() + file.Available()) == inHand);
  EXPECT_TRUE(std::equal(inHand.begin(), inHand.end(), bytes.begin() + static_cast<long>(at)));
}
