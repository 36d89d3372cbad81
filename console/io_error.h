#pragma once
// The pending I/O error: every file operation and every write to or read from a text channel
// either succeeds or leaves an error code pending (a later failure replaces it). While a code is
// pending, text writes are dropped and text reads take nothing. Each use of an operation is one
// of three kinds: its result asked for (TakeIoResult), stopping (CheckIo), or unwatched (nothing).

#include <cstdint>

namespace merko {

// The codes an I/O error leaves pending; 0 is none. Unscoped, so that a code is the plain int every
// file operation, printer and channel hands on.
enum IoCode : int {
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  ShortRead = 100,   // not one whole record left to read
  ShortWrite = 101,  // a short write or a full disk
  FileNotOpen = 103,
  WriteProtected = 150,
  DeviceWriteFault = 160,
  DeviceReadFault = 161,
  HardwareFailure = 162,  // any other failure
};

// Where a stopping operation sits in the program; reported as SSSS:OOOO by the I/O error stop.
// Every stopping site has its own fixed place, so that a "Runtime error" report names where it
// failed. Segments: 1 program shell, 2 console, 3 matrix editing, 4 task store, 5 solver; each
// subsystem keeps its sites' places in its own <folder>_places.h. Offsets are fixed once given;
// new sites take new numbers.
struct IoPlace {
  std::uint16_t Segment = 0;
  std::uint16_t Offset = 0;
};

[[nodiscard]] int PendingIoError();
void SetIoError(int code);
// The pending code, handed over and cleared.
[[nodiscard]] int TakeIoResult();
// Ends the program with the I/O error stop when a code is pending.
void CheckIo(IoPlace place);

// Restores the terminal, writes "Runtime error NNN at SSSS:OOOO." and a line end to standard
// output and exits with the code as status.
[[noreturn]] void IoErrorStop(int code, IoPlace place);

// Run by IoErrorStop before the report is written: the real terminal restores itself here.
using IoStopHook = void (*)();
void SetIoStopHook(IoStopHook hook);

}  // namespace merko
