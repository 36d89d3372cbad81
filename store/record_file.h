#pragma once
// A file of fixed-size records in the current directory, with the operations the task store
// relies on. Every operation leaves its error code pending on failure (console/io_error.h):
// 2 file not found, 3 path not found, 4 no free handle, 5 access denied, 100 short read,
// 101 short write or full disk, 103 file not open, 150 write-protected, 160/161 device write/read
// failure, 162 any other failure.
// Names are matched without regard to letter case: "MERKO.Dat" reaches a file "merko.dat".

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace merko {

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Gives the handle a name; nothing is opened.
  void Assign(std::string name);
  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
  [[nodiscard]] std::size_t RecordSize() const { return recordSize_; }

  // Opens the existing file for reading and writing at record 0; an open file is closed first.
  void Open();
  // Creates the file empty (an existing one is cut to 0 bytes) and opens it at record 0.
  void Create();
  // The record at the position; the position advances by one record.
  void Read(std::span<std::uint8_t> record);
  void Write(std::span<const std::uint8_t> record);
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
  // The named, closed file gets the new name, replacing a file of that name; the handle takes it.
  void Rename(const std::string& newName);

  // The path this handle's name reaches in the current directory: an existing entry whose name
  // equals it without regard to case, else the name itself.
  [[nodiscard]] std::string ResolvedPath() const;

 private:
  std::size_t recordSize_;
  std::string name_;
  int fd_ = -1;
  std::int64_t position_ = 0;  // bytes
};

// Maps an errno value onto the program's error codes; `writing` chooses 160 over 161 for EIO.
[[nodiscard]] int IoCodeFromErrno(int error, bool writing);

}  // namespace merko
