#pragma once
// A file of fixed-size records in the current directory, with the operations the task store
// relies on. Every operation leaves its error code (IoCode, console/io_error.h) pending on
// failure.
// Names are matched without regard to letter case: "MERKO.Dat" reaches a file "merko.dat".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "store/file_system.h"

namespace merko {

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize, FileSystem& system = SystemFileSystem())
      : recordSize_(recordSize), system_(&system) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Gives the handle a name; nothing is opened.
  void Assign(std::string name);
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] std::size_t RecordSize() const { return recordSize_; }
  // The calls this file is worked with; a second file beside it (a temporary one) uses the same.
  [[nodiscard]] FileSystem& System() const { return *system_; }

  // Opens the existing file for reading and writing at record 0; an open file is closed first.
  void Open();
  // Creates the file empty (an existing one is cut to 0 bytes) and opens it at record 0.
  void Create();
  // Opens the file, creating it empty when there is none; an existing file is never cut.
  void OpenOrCreate();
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
  // True when the position is at or beyond the file length.
  [[nodiscard]] bool AtEnd();
  // Flushes the file's contents to the disk.
  void Flush();
  // Cuts the file to `records` whole records.
  void Truncate(std::int64_t records);
  void Close();
  // The named file, which must be closed, is deleted.
  void Erase();
  // The named, closed file gets the new name in one step, replacing the file that name reaches;
  // the handle takes the new name.
  void Rename(const std::string& newName);
  // Makes a rename in the current directory durable.
  void FlushDirectory();

  // The path this handle's name reaches in the current directory: of the entries whose names
  // equal it without regard to case, the one first in byte order (so that every spelling of the
  // name reaches the same file); the name itself when there is none.
  [[nodiscard]] std::string ResolvedPath() const;

 private:
  void OpenWith(int flags, bool writing);

  std::size_t recordSize_;
  FileSystem* system_;
  std::string name_;
  int fd_ = -1;
  std::int64_t position_ = 0;  // bytes
};

// Maps an errno value onto the program's error codes; `writing` chooses the device write fault
// over the read fault for EIO.
[[nodiscard]] int IoCodeFromErrno(int error, bool writing);

}  // namespace merko
