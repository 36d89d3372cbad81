#pragma once
// The program's I/O error codes as a message on standard error says them, German and English.

#include <string>

namespace merko {

// "Lesen nicht möglich (Fehler 2: Datei nicht gefunden) (cannot read, error 2: file not found)"
[[nodiscard]] std::string ReadFailure(int code);
// "Speichern nicht möglich (Fehler 101: Datenträger voll) (cannot save, error 101: disk full)"
[[nodiscard]] std::string WriteFailure(int code);

}  // namespace merko
