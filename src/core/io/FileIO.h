#pragma once
// Buffered files with exact 64-bit positions. Every failure of the system
// raises TError with the errno, the file's name and, for reads, the offset.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/io/BufferStudy.h"
#include "core/io/FileIdentity.h"
#include "core/io/PageBuffer.h"

namespace morlint {

class TAlternateReader;

// A part held open for a whole join, so that the file checked, searched and
// proven is the one copied, whatever its name names meanwhile. Readers over
// it (TReadFile) share its descriptor, and the read buffers of `buffers`
// when it is given (the join's), else the process's (PageBuffer.h).
class TOpenFile {
 public:
  // Raises TError when the file cannot be opened or is not a regular file.
  // `buffers`, when given, must outlive this file's readers.
  explicit TOpenFile(const std::string& name, TReadBuffers* buffers = nullptr);
  ~TOpenFile();
  TOpenFile(const TOpenFile&) = delete;
  TOpenFile& operator=(const TOpenFile&) = delete;

  const std::string& Name() const { return mName; }
  int Descriptor() const { return mFd; }
  // Where its readers take their buffers from; nullptr: the process's stock.
  TReadBuffers* Buffers() const { return mBuffers; }
  // The identity when it was opened, and now (fstat).
  const TFileIdentity& OpenedAs() const { return mOpenedAs; }
  TFileIdentity Identity() const;
  // Its change time when it was opened, and now.
  const TChangeTime& OpenedChangeTime() const { return mOpenedChangeTime; }
  TChangeTime ChangeTime() const;
  // True while its identity is the one it was opened with, and its change
  // time too unless a name was added or taken away (which moves it as well).
  bool Unchanged() const;
  void Close();

 private:
  std::string mName;
  int mFd = -1;
  TReadBuffers* mBuffers = nullptr;
  TFileIdentity mOpenedAs;
  TChangeTime mOpenedChangeTime;
};

// A part opened for reading. Reads go through one large buffer; the scanner
// works on the buffer directly, the copier takes spans of it.
class TReadFile {
 public:
  static constexpr std::size_t DefaultBufferSize = std::size_t{256} << 10;

  // Raises TError when the file cannot be opened or is not a regular file.
  explicit TReadFile(const std::string& name, std::size_t bufferSize = DefaultBufferSize);
  // Reads through the descriptor of `file`, which must outlive this reader,
  // into a buffer lent by the file's read buffers.
  explicit TReadFile(const TOpenFile& file, std::size_t bufferSize = DefaultBufferSize);
  ~TReadFile();
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // The file's size now (of the file opened, whatever its name names meanwhile).
  std::uint64_t Size() const;
  // Offset of the next byte to be read.
  std::uint64_t Position() const { return mBase + mCur; }
  // True when no byte is left; reads ahead if the buffer is used up.
  bool AtEnd() { return mCur == mEnd && !Fill(); }
  // How many times the buffer was filled so far (not by Fetch): a scan looks
  // at the stop once per buffer.
  std::uint64_t BuffersFilled() const { return mFills; }
  void Seek(std::uint64_t position);

  // The unread bytes in the buffer (after AtEnd() was false, at least one).
  const std::uint8_t* Data() const { return mData + mCur; }
  std::size_t Available() const { return mEnd - mCur; }
  void Skip(std::size_t count) { mCur += count; }

  // Reads the next byte; false at the end of the file.
  bool ReadByte(std::uint8_t& b) {
    if (AtEnd()) return false;
    b = mData[mCur++];
    return true;
  }

  // Makes the `count` bytes from `position` on available (fewer at the end of
  // the file, at most the buffer's size) and returns how many are. Reads only
  // when the buffer does not hold them already.
  std::size_t Fetch(std::uint64_t position, std::size_t count);

  // The whole buffer in hand, from file offset BufferOffset() on, read bytes
  // only: a scan that studies each buffer once looks at it whole.
  const std::uint8_t* BufferData() const { return mData; }
  std::size_t BufferFilled() const { return mEnd; }
  std::uint64_t BufferOffset() const { return mBase; }

  // The identity of the file read (fstat).
  TFileIdentity Identity() const;

  // Closes the descriptor when it is this reader's own.
  void Close();

  // Up to `count` bytes at `offset`, read past the buffer (which stays as it
  // is); fewer at the end of the file.
  std::size_t PeekAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;

  // Once `buffersInOrder` buffers have been read one after the other, reads
  // every other buffer on a second thread and has each buffer studied by a
  // study that `factory` makes (one for each buffer in flight): for a scan
  // through a whole part. A seek elsewhere stops it, until as many are read
  // in order again. When the second thread or its buffers cannot be had, the
  // reading goes on alone, with the same bytes.
  void ShareReading(TStudyFactory factory, int buffersInOrder);
  // The study of the buffer in hand; nullptr when it has none (no sharing, or
  // bytes fetched or sought to).
  const TBufferStudy* Study() const { return mStudy; }

  // Bytes read from all files of this process so far, so that tests can hold
  // a scan to the bytes it should need.
  static std::uint64_t TotalBytesRead();
  // Files opened for reading by this process so far.
  static std::uint64_t TotalOpens();

 private:
  bool Fill();
  std::size_t ReadAt(std::size_t into, std::size_t count);
  // Up to `count` bytes at `offset`; safe on the second thread. Every read of
  // a part comes here, so that the file seam can fail or hold any of them.
  std::size_t ReadInto(std::uint8_t* into, std::size_t count, std::uint64_t offset) const;
  void StopSharing();
  void StartSharing();

  std::string mName;
  int mFd = -1;
  bool mOwnsFd = true;
  std::size_t mBufferSize;
  TPageBuffer mBuffer;
  // The buffer in hand: mBuffer, or one that the second thread read.
  std::uint8_t* mData = nullptr;
  const TBufferStudy* mStudy = nullptr;
  TStudyFactory mStudyFactory;
  std::unique_ptr<TBufferStudy> mOwnStudy;  // of the buffers read on this thread while shared
  int mShareAfter = 0;
  int mFillsInOrder = 0;
  std::uint64_t mFills = 0;
  std::unique_ptr<TAlternateReader> mAlternate;
  std::uint64_t mBase = 0;  // file offset of mBuffer[0]
  std::size_t mCur = 0;
  std::size_t mEnd = 0;
};

// A file being written. Writes are passed straight to the system; callers
// hand over large spans.
class TWriteFile {
 public:
  // Takes over an open descriptor; errors name `name`.
  TWriteFile(int fd, const std::string& name) : mName(name), mFd(fd) {}
  ~TWriteFile();
  TWriteFile(const TWriteFile&) = delete;
  TWriteFile& operator=(const TWriteFile&) = delete;

  // Writes as much of the span as the disk takes and returns that count. A full
  // disk gives a short count; any other failure raises TError.
  std::size_t Write(const std::uint8_t* data, std::size_t count);
  // False when the disk refused data at the close; other failures raise.
  bool Close();
  // The error number of the last refused write or close; 0 when none was refused.
  int Error() const { return mError; }
  bool IsOpen() const { return mFd >= 0; }

 private:
  std::string mName;
  int mFd = -1;
  int mError = 0;
};

// Flushes a file's data (fdatasync) or a folder's entries (fsync) to the disk.
// Returns 0 or the errno; a file system that cannot flush counts as flushed.
int FlushData(int fd, const std::string& name);
int FlushFolder(int fd, const std::string& name);

enum class TFlush { Data, Folder };

// A seam for tests: failures that a broken disk or a foreign user's file would
// give, without either, and the flushes that a power cut would need. Open and
// Read return an errno to fail with, or 0; Read is asked before each read
// from the system, with the offset it starts at; Flushed is told of each flush.
// Thread is asked before a second reading thread is started and returns an
// errno to refuse it with, as pthread_create refuses when the user may run no
// more threads.
struct TFileSeam {
  std::function<int(const std::string& name)> Open;
  std::function<int(const std::string& name, std::uint64_t offset)> Read;
  std::function<void(TFlush what, const std::string& name)> Flushed;
  std::function<int()> Thread;
};
// Replaces the hooks for every file opened, read or flushed from now on; {} removes them.
void SetFileSeam(TFileSeam seam);

}  // namespace morlint
