#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace corvale {

// Files of fixed-size records, over POSIX calls. Every call is checked as
// soon as it returns; a failure raises IoError with the game's code.
//
// Why not QFile and QSaveFile: the game's error box names the failure with
// the game's own code and message ("Disk full", "File access denied", ...),
// which needs the errno of the call that failed; QFileDevice reports only
// its own coarse error kinds. The calls here can be replaced in tests
// (RecordFileCalls), so that every write, flush, close and rename failure
// is tried, including a full disk that shows itself only at the flush.
// And after the rename the folder itself is flushed, which QSaveFile does
// not do: without it a power cut soon after a save can bring back the old
// file, or leave none.

// Reads records from a file opened for reading only.
class RecordReader {
 public:
  explicit RecordReader(const std::string& path);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Reads one record of `size` bytes into `record`. A record cut short by
  // the end of the file has its first bytes replaced, the rest kept, and
  // raises "Read beyond end of file".
  void Read(void* record, std::size_t size);
  void Close();

 private:
  int fd_ = -1;
};

// Writes a whole file of records without ever losing the previous one: the
// records go to a temporary file in the same folder, which is flushed to
// disk and then renamed over the old file (keeping its permission bits),
// and the folder is flushed too. Until Commit the old file is untouched; a
// writer destroyed without Commit removes its temporary file.
class AtomicRecordWriter {
 public:
  // Refuses, with "File access denied", an existing file that may not be
  // written (its permission bits, an immutable flag, a folder of that name).
  // A symbolic link is written through: the file it names gets the records.
  // That holds for a link whose target does not exist yet too (the target
  // is made and the link kept), but only for a link this user owns; any
  // other such link is replaced by the file.
  explicit AtomicRecordWriter(const std::string& path);
  ~AtomicRecordWriter();
  AtomicRecordWriter(const AtomicRecordWriter&) = delete;
  AtomicRecordWriter& operator=(const AtomicRecordWriter&) = delete;

  // A write that stores less than the whole record raises "Disk full".
  void Write(const void* record, std::size_t size);
  void Commit();

 private:
  void Discard() noexcept;

  std::string target_;  // the file being replaced (a link's target for a link)
  std::string temp_;
  int fd_ = -1;
};

// An advisory lock (flock) on a folder, held while a save reads, merges and
// writes a file in it, so that two copies of the game saving at the same
// moment cannot interleave. It needs no file of its own. A lock not had
// within `patience` is not waited for any longer: the holder goes on
// without it (a copy that hangs must not stop the others from saving).
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder, std::chrono::milliseconds patience = std::chrono::seconds(1));
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Removes what an AtomicRecordWriter of the file `name` in the current
// folder left behind when it was killed between making its temporary file
// and the rename: regular files owned by this user whose names are exactly
// "." + name + "." and the six characters mkstemp makes (six lower-case
// letters excepted: a word is a name a person chose), last changed more
// than `age` ago (a younger one may be another copy's save in progress).
// Nothing else is touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& name, std::chrono::seconds age);

// The system calls the record files make, replaceable so that tests can
// make any of them fail.
struct RecordFileCalls {
  int (*open)(const char* path, int flags, unsigned mode);
  long (*read)(int fd, void* data, std::size_t size);
  long (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// Installs `calls` (nullptr: the real ones); returns the previous set.
const RecordFileCalls* SetRecordFileCalls(const RecordFileCalls* calls);
const RecordFileCalls& RealRecordFileCalls();

}  // namespace corvale
