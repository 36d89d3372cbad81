#pragma once
// A file of fixed-size records with the operations the task store relies on. Every operation
// leaves its error code (IoCode, console/io_error.h) pending on failure: 2 file not found, 3 path
// not found, 4 no free handle, 5 access denied, 100 short read, 101 short write or full disk, 103
// file not open, 150 write-protected, 160/161 device write/read failure, 162 any other failure, and
// whatever is not a regular file (a directory, a device, a pipe, a socket, a file of one of the
// kernel's pseudo file systems such as procfs): nothing is ever read from or written to such a
// file. Names are matched without regard to letter case: "MERKO.Dat" reaches a file "merko.dat".
// A name is in the current directory unless it leads with a directory ("dir/MERKO.TMP",
// "/x/MERKO.TMP"); only its last part is matched so.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "store/file_system.h"

namespace merko {

// How a lock waits while another program holds one that excludes it.
class LockWait {
 public:
  virtual ~LockWait() = default;
  // Called after each try that found the lock taken: true to try again, false to give up.
  [[nodiscard]] virtual bool TryAgain() = 0;
  // The lock was granted after at least one try had found it taken.
  virtual void Granted() = 0;
};

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize, FileSystem& system = SystemFileSystem())
      : recordSize_(recordSize), system_(&system) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Gives the handle a name; nothing is opened.
  void Assign(std::string name);
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] std::size_t RecordSize() const { return recordSize_; }
  // The calls this file is worked with; a second file beside it (a temporary one) uses the same.
  [[nodiscard]] FileSystem& System() const { return *system_; }

  // Opens the existing file for reading and writing at record 0; an open file is closed first.
  void Open();
  // As Open, but a file that may not be written is opened for reading alone.
  void OpenForReading();
  // Creates the file empty (an existing one is cut to 0 bytes) and opens it at record 0.
  void Create();
  // Opens the file, creating it empty when there is none; an existing file is never cut.
  void OpenOrCreate();
  // True when the last open, by Create or OpenOrCreate, made the file: its name is then durable
  // only once its directory is flushed (FlushDirectory).
  [[nodiscard]] bool Created() const { return created_; }
  // Creates the file under exactly its name with `mode` less the process's mask. Nothing that
  // exists is ever opened through it, not even a link: an existing name fails.
  void CreateNew(mode_t mode);

  enum class LockKind { Shared, Exclusive };
  // Takes a lock on the open file while another instance holds one that excludes it: without
  // `wait` it waits for as long as that takes; with it, it tries without waiting and asks `wait`
  // after each try that found the lock taken. An exclusive lock is taken on the file the name
  // reaches once it is granted: when the file was replaced meanwhile, the new one is opened (in
  // the same way) and locked instead. A name that keeps leading to another file while no other
  // instance holds the lock fails with 162. False when no lock is held: either a code is pending,
  // or none is and `wait` gave up.
  bool Lock(LockKind kind, LockWait* wait = nullptr);
  void Unlock();
  // What the open file is.
  [[nodiscard]] struct stat Status();
  // Gives the open file the owner and group of `model` as far as the process may, and its whole
  // mode.
  void TakeOwnership(const struct stat& model);
  // The record at the position; the position advances by one record. `record` holds one record.
  void Read(std::span<std::uint8_t> record);
  void Write(std::span<const std::uint8_t> record);
  // As many whole records as `block` holds and the file has from the position on, in one go;
  // their number. Fails with ShortRead, reading nothing, when not one whole record remains.
  [[nodiscard]] std::size_t ReadRecords(std::span<std::uint8_t> block);
  // Whole records (`block` is a multiple of the record size), written in one go.
  void WriteRecords(std::span<const std::uint8_t> block);
  // Position := byte recordSize * record; no test against the length.
  void Seek(std::int64_t record);
  [[nodiscard]] std::int64_t Position();
  // The file length divided by the record size, rounded down.
  [[nodiscard]] std::int64_t Count();
  // The file length in bytes.
  [[nodiscard]] std::int64_t Length();
  // True when the position is at or beyond the file length.
  [[nodiscard]] bool AtEnd();
  // Flushes the file's contents to the disk.
  void Flush();
  // Cuts the file to `records` whole records.
  void Truncate(std::int64_t records);
  void Close();
  // Deletes every entry whose name equals this one without regard to case, except the entry
  // `keep` (a path as ResolvedPath gives one). Unwatched: a name that cannot go stays.
  void EraseEverySpelling(const std::string& keep);
  // Closes the file when it is open and deletes it under exactly its name; a pending code stays
  // as it is.
  void Discard();
  // Gives the named, closed file exactly the path `path`, replacing what is there.
  void RenameOver(const std::string& path);
  // Makes a rename, or the creation of the file, durable in the directory of the file the name
  // leads to (LinkTarget).
  void FlushDirectory();

  // Remembers the open file, in place of the one remembered before, as the file whose records
  // the numbers of a list refer to. The file is held open for reading, without a lock, while it
  // is remembered, so that its identity (device and inode) cannot pass to a newer file; closing
  // the handle keeps it. A file not remembered yet is taken only while the name leads to it: when
  // it does not, none is remembered. A failure to look leaves its code, with none remembered.
  void Remember();
  // As Remember, for the file `file` (a temporary one beside this) has open.
  void RememberFileOf(const RecordFile& file);
  // True when the open file is the one remembered; false also when none is. A failure to look
  // leaves its code.
  [[nodiscard]] bool IsRemembered();

  // The path this handle's name reaches in the current directory: of the entries whose names
  // equal it without regard to case, the one first in byte order (so that every spelling of the
  // name reaches the same file); the name itself when there is none.
  [[nodiscard]] std::string ResolvedPath() const;
  // The file the name reaches: ResolvedPath, with every symbolic link it is followed to its end.
  // The last link's own target when the links go round.
  [[nodiscard]] std::string LinkTarget() const;

 private:
  void OpenWith(int flags, int access, bool writing);
  [[nodiscard]] bool StillNamed();
  void Forget();
  // The open file's length in bytes; false, with the code pending, when it cannot be had.
  [[nodiscard]] bool Measure(off_t& length);

  std::size_t recordSize_;
  FileSystem* system_;
  std::string name_;
  int fd_ = -1;
  int openFlags_ = 0;
  int openAccess_ = 0;
  std::int64_t position_ = 0;  // bytes
  bool created_ = false;
  int remembered_ = -1;  // the remembered file, held open
};

// The directory part of a path, with its "/"; "" for the current directory.
[[nodiscard]] std::string DirectoryPart(const std::string& path);

// Maps an errno value onto the program's error codes; `writing` chooses the device write fault
// over the read fault for EIO.
[[nodiscard]] int IoCodeFromErrno(int error, bool writing);

}  // namespace merko
