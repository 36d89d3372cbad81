#include "platform/cups_library.h"

#include <dlfcn.h>

namespace merko {
namespace {

// The runtime package installs the library under its versioned name only; the plain libcups.so
// comes with the development files.
constexpr const char* kSoname = "libcups.so.2";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) return false;
  function = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

std::optional<CupsLibrary> LoadCupsLibrary() {
  // Bound at once, so that a library that lacks a symbol of its own fails here and not at F9's
  // first call into it.
  void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  CupsLibrary cups{};
  const bool found =
      Find(library, "cupsServer", cups.Server) && Find(library, "ippPort", cups.Port) &&
      Find(library, "cupsEncryption", cups.Encryption) &&
      Find(library, "httpConnect2", cups.Connect) &&
      Find(library, "httpSetTimeout", cups.SetTimeout) && Find(library, "httpClose", cups.Close) &&
      Find(library, "cupsGetNamedDest", cups.GetNamedDest) &&
      Find(library, "cupsFreeDests", cups.FreeDests) &&
      Find(library, "cupsGetOption", cups.GetOption) &&
      Find(library, "cupsCopyDestInfo", cups.CopyDestInfo) &&
      Find(library, "cupsFreeDestInfo", cups.FreeDestInfo) &&
      Find(library, "cupsCreateDestJob", cups.CreateDestJob) &&
      Find(library, "cupsStartDestDocument", cups.StartDestDocument) &&
      Find(library, "cupsWriteRequestData", cups.WriteRequestData) &&
      Find(library, "cupsFinishDestDocument", cups.FinishDestDocument) &&
      Find(library, "cupsCancelDestJob", cups.CancelDestJob);
  if (!found) {
    dlclose(library);
    return std::nullopt;
  }
  return cups;
}

}  // namespace merko
