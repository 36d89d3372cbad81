/*
 * Builds one bilingual message from an I/O error code: ReadFailure and WriteFailure supply the
 * leading phrases, MeaningOf looks up the words for the code, and Failure joins both with the
 * number. The text carries no line end.
 */
#include "shell/failure_text.h"

#include "console/io_error.h"

namespace merko {
namespace {

// Points at string literals, which last as long as the program, so it can be returned by value;
// text built at run time would dangle.
struct Meaning {
  const char* German;
  const char* English;
};

Meaning MeaningOf(int code) {
  switch (code) {
    case FileNotFound: return {"Datei nicht gefunden", "file not found"};
    case PathNotFound: return {"Pfad nicht gefunden", "path not found"};
    case TooManyOpenFiles: return {"zu viele offene Dateien", "too many open files"};
    case AccessDenied: return {"Zugriff verweigert", "access denied"};
    case ShortRead:
      return {"unvollständige Aufgabe am Dateiende", "a partial record at the end of the file"};
    case ShortWrite: return {"Datenträger voll", "disk full"};
    case FileNotOpen: return {"Datei nicht offen", "file not open"};
    case WriteProtected: return {"schreibgeschützt", "write-protected"};
    case DeviceWriteFault: return {"Gerätefehler beim Schreiben", "device write fault"};
    case DeviceReadFault: return {"Gerätefehler beim Lesen", "device read fault"};
    // A code without a case still gets words, and the number beside them keeps it identifiable.
    default:
      return {"keine gewöhnliche Datei oder anderer Fehler",
              "not a regular file, or another failure"};
  }
}

std::string Failure(const char* german, const char* english, int code) {
  const Meaning meaning = MeaningOf(code);
  const std::string number = std::to_string(code);
  // The std::string comes first because + cannot join two char pointers.
  return std::string(german) + " (Fehler " + number + ": " + meaning.German + ") (" + english +
         ", error " + number + ": " + meaning.English + ")";
}

}  // namespace

std::string ReadFailure(int code) { return Failure("Lesen nicht möglich", "cannot read", code); }

std::string WriteFailure(int code) {
  return Failure("Speichern nicht möglich", "cannot save", code);
}

}  // namespace merko
