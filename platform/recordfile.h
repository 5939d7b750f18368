#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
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
  // A symbolic link that this user owns is written through: the file it
  // names gets the records (one whose target does not exist yet too: the
  // target is made and the link kept). Any other link is replaced by the
  // file, as a plain file would be, where the folder allows it (a sticky
  // folder does not: "File access denied"); the file it names is never
  // touched, so another user's link cannot point a save at this user's files.
  explicit AtomicRecordWriter(const std::string& path);
  ~AtomicRecordWriter();
  AtomicRecordWriter(const AtomicRecordWriter&) = delete;
  AtomicRecordWriter& operator=(const AtomicRecordWriter&) = delete;

  // A write that stores less than the whole record raises "Disk full".
  void Write(const void* record, std::size_t size);
  // Flushes the records and, when `mayReplace` (if given) still agrees at
  // the last moment before the rename, puts them in place of the old file.
  // False when it did not agree: the temporary file is removed and the old
  // file is untouched.
  //
  // The question and the rename are made under an exclusive lock on the
  // old file (as its name holds it at that moment) that every writer of
  // that file takes here, so no other writer's rename comes between them.
  // The lock is waited for as SaveLock's is; a file that cannot be locked
  // (none yet, another user's that we may not read, a file system without
  // flock) leaves that moment open.
  bool Commit(const std::function<bool()>& mayReplace = {});

 private:
  void Discard() noexcept;

  std::string target_;  // the file being replaced (an own link's target for such a link)
  std::string temp_;
  int fd_ = -1;
};

// An exclusive advisory lock (flock) on a lock file of the game's own, held
// while a save reads, merges and writes, so that two copies of the game
// saving at the same moment cannot interleave. A lock file, not the folder,
// so that a folder the player may write but not list locks too. The file is
// made when missing (mode 0644, so that another user's copy in a shared
// folder can open it and lock it as well), never renamed or removed, and
// taken only when it is a plain file that opens for reading without
// following a link: a link, a FIFO, or another user's file we may not read
// counts as a lock not had.
//
// The wait polls with growing pauses; a lock not had within `wait` is not
// waited for any longer, so that a copy that hangs (stopped inside its save,
// say) cannot keep the others from saving. The caller must then make sure
// it does not write over what it did not read (ScoreFile checks the stored
// file again just before its rename).
class SaveLock {
 public:
  SaveLock(const std::string& lockFile, std::chrono::milliseconds wait);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  bool Held() const { return held_; }
  // Waits for a lock not had once more, up to `wait`; true once held. A
  // lock file that is no plain file never is.
  bool Retake(std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
  bool held_ = false;
};

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// The names AtomicRecordWriter gives its temporary files for the file
// `name`: "." + name + "." + six letters or digits + ".tmp", a shape that no
// person gives a copy of a file.
bool IsTemporaryNameOf(const std::string& entry, const std::string& name);

// Removes what an AtomicRecordWriter of the file `name` in the current
// folder left behind when it was killed between making its temporary file
// and the rename: regular files (never a link, nor what a link names) owned
// by this user whose names have exactly the writer's shape, last changed
// more than `age` ago (a younger one may be another copy's save in
// progress). Nothing else is touched. Returns how many were removed.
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
