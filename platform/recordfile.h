#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
  // target is made and the link kept). Any other link is refused the same
  // way and left as it is: neither it nor the file it names is touched, so
  // another user's link cannot point a save at this user's files.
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
  //
  // A failed flush of the folder after the rename raises its error with
  // Renamed() true: the file is in place, but whether it would outlive a
  // power cut is not known.
  bool Commit(const std::function<bool()>& mayReplace = {}, const std::atomic<bool>* cancel = nullptr);
  // The rename took place (even if a flush after it failed).
  bool Renamed() const { return renamed_; }

 private:
  void Discard() noexcept;

  std::string target_;  // the file being replaced (an own link's target for such a link)
  std::string temp_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Reads a whole file of at most `largest` bytes, opened without waiting
// (a FIFO in its place never holds the reader up) and checked on the
// descriptor opened: false, with `why`, for no file, one that is no plain
// file or is larger, and one that cannot be read.
bool ReadSmallFile(const std::string& path, std::size_t largest, std::string& bytes, std::string& why);

// What lies at one of the data folder's fixed names, judged on its own
// before it is read or written, so that one bad file never keeps the game
// from the others. A symbolic link is followed only when it is this user's
// own (another user's link in a shared folder could point a read or a save
// at any file this user may read or write).
struct FileVerdict {
  enum class Kind {
    None,         // nothing there (or this user's own link to a file not made yet)
    Plain,        // a plain file that may be read (and, if `writable`, replaced)
    NotPlain,     // a folder, a FIFO, a device: not a file of the game's
    ForeignLink,  // a link that is not this user's
    TooLarge,     // a plain file larger than the largest of its kind
    Unreadable,   // a plain file that cannot be opened for reading
  };
  Kind kind = Kind::None;
  std::string path;       // where it is read and written: the name, or the target of an own link
  bool own = false;       // the file (or the link and its target) belongs to this user
  bool writable = false;  // a plain file this user may replace
  // What is wrong, as a phrase after the name: "is not a plain file",
  // "is another user's link", ...; empty for None and Plain.
  std::string Why() const;
  bool Bad() const { return kind != Kind::None && kind != Kind::Plain; }
};
FileVerdict JudgeFile(const std::string& name, std::size_t largest);

// Reads a whole file at a fixed name as JudgeFile judges it: its bytes, or
// the verdict that kept it from being read (None when there is no file).
struct FileRead {
  FileVerdict verdict;
  std::string bytes;
  bool ok = false;  // read whole
};
FileRead ReadDataFile(const std::string& name, std::size_t largest);

// Puts a bad file of this user's out of the way, under the first of
// NAME.bad, NAME.bad.2, NAME.bad.3, ... that nothing holds (never replacing
// an earlier one): the name it now has, or nothing when it could not be
// moved.
std::optional<std::string> SetAside(const std::string& name);
// The same, but the file keeps its own name too (a second name for the same
// file, made with link): for a damaged file the game is about to replace,
// whose bytes are kept aside for the player.
std::optional<std::string> LinkAside(const std::string& name);

// Removes the temporary files of saves this process has under way: for an
// end by a signal, which leaves no save to finish. In a folder that cannot
// be listed nothing else could find them.
void RemoveOwnTemporaries();

// Claims of numbered slots (the waiting entries of each copy, its resumed
// game): byte locks on one file, ".corvale.slots" beside the data files,
// that the system lets go when the copy that holds them ends, however it
// ends. A slot is held by one copy at a time.
class SlotClaims {
 public:
  explicit SlotClaims(const std::string& file);
  ~SlotClaims();
  SlotClaims(const SlotClaims&) = delete;
  SlotClaims& operator=(const SlotClaims&) = delete;

  // False when the claims file cannot be used (then no slot is claimed).
  bool Usable() const { return fd_ >= 0; }
  // Claims `slot` (1 and up) without waiting: true when it is now this
  // copy's alone, false when another copy holds it. (A file this user may
  // not write cannot hold claims: not Usable.)
  bool Claim(int slot);
  void Release(int slot);
  // The system cannot lock the file (ENOLCK and the like): then every claim
  // is granted, and nothing keeps two copies from one slot.
  bool Unsupported() const { return unsupported_; }

 private:
  int fd_ = -1;
  bool unsupported_ = false;
};

// How a wait for a lock that another holder has goes on: until the lock is
// had, or until `cancel` is set (a close that will not wait, a signal).
// `slow` is told once, when the wait has lasted `slowAfter` (the window then
// says why a save waits). A `limit` gives up after that long (0: one try);
// without one the wait never gives up by itself.
struct LockWait {
  const std::atomic<bool>* cancel = nullptr;
  std::function<void()> slow;
  std::chrono::milliseconds slowAfter{1000};
  std::optional<std::chrono::milliseconds> limit;
};

// The save lock of the current folder: held by a save from its read of the
// stored table until after its rename, and every save takes it, so no save
// replaces the table on a check another save could have overtaken.
//
// It is two exclusive advisory locks (flock), taken in this order: one on
// the folder itself, and one on the lock file `lockFile` (".corvale.lock")
// in it. The folder lock works whatever lies in the folder (a lock file
// that is another user's link, a FIFO or a folder cannot be used); the
// lock file is what a folder that may be written but not listed, and older
// copies of the game, lock. The file is made when missing (mode 0644, so
// that another user's copy in a shared folder can open it and lock it as
// well), never renamed or removed, and taken only when it is a plain file
// that opens for reading without following a link.
//
// The lock is waited for as `wait` says: a copy that holds it (stopped in
// a terminal, say) keeps the others waiting, and they keep their entries
// (the writer waits off the event thread, so play goes on meanwhile).
// Neither lock usable: Unusable (an error, never a save without a lock). A
// file system without flock: NoLocking, and the save goes on without it.
class SaveLock {
 public:
  enum class State { Held, NotHad, NoLocking, Unusable };

  SaveLock(const std::string& lockFile, const LockWait& wait);
  // One that tries for `limit` at most (0: once).
  SaveLock(const std::string& lockFile, std::chrono::milliseconds limit);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  State Result() const { return state_; }
  bool Held() const { return state_ == State::Held; }
  // Whether a save lock is held by the calling thread now (for the
  // headless driver, which holds a save at a chosen point).
  static bool HeldHere();

 private:
  int folder_ = -1;
  int file_ = -1;
  State state_ = State::NotHad;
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
// The same for the files of several names, in one pass over the folder.
int RemoveStaleTemporaries(const std::vector<std::string>& names, std::chrono::seconds age);

// The system calls the record files make, replaceable so that tests can
// make any of them fail: the file calls, and the two kinds of lock (a whole
// file's flock, and a byte range's open-file-description lock, F_OFD_SETLK
// or F_OFD_GETLK on a `struct flock`).
struct RecordFileCalls {
  int (*open)(const char* path, int flags, unsigned mode);
  long (*read)(int fd, void* data, std::size_t size);
  long (*write)(int fd, const void* data, std::size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*flock)(int fd, int operation);
  int (*lockRange)(int fd, int command, void* range);
};

// Installs `calls` (nullptr: the real ones); returns the previous set.
const RecordFileCalls* SetRecordFileCalls(const RecordFileCalls* calls);
const RecordFileCalls& RealRecordFileCalls();

}  // namespace corvale
