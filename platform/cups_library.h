#pragma once
// The print spooler's client library (CUPS), loaded when the printer is first asked for. Linked
// at build time it would bring some thirty shared libraries and their constructors into every
// start, also of a session that never prints.

#include <cups/cups.h>

#include <optional>

namespace merko {

// The few functions of the library that the printer uses, each with the type its header gives.
struct CupsLibrary {
  decltype(&cupsServer) Server;
  decltype(&ippPort) Port;
  decltype(&cupsEncryption) Encryption;
  decltype(&httpConnect2) Connect;
  decltype(&httpSetTimeout) SetTimeout;
  decltype(&httpClose) Close;
  decltype(&cupsGetNamedDest) GetNamedDest;
  decltype(&cupsFreeDests) FreeDests;
  decltype(&cupsGetOption) GetOption;
  decltype(&cupsCopyDestInfo) CopyDestInfo;
  decltype(&cupsFreeDestInfo) FreeDestInfo;
  decltype(&cupsCreateDestJob) CreateDestJob;
  decltype(&cupsStartDestDocument) StartDestDocument;
  decltype(&cupsWriteRequestData) WriteRequestData;
  decltype(&cupsFinishDestDocument) FinishDestDocument;
  decltype(&cupsCancelDestJob) CancelDestJob;
};

// The library's functions, or nothing when the library or one of them cannot be loaded here. The
// library is looked up by its versioned name through the dynamic loader's usual search. Once
// loaded it stays for the rest of the process: it keeps per-thread data with destructors in it.
// Each call after a failure tries again; a call after a success finds the library in place.
[[nodiscard]] std::optional<CupsLibrary> LoadCupsLibrary();

}  // namespace merko
