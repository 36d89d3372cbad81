#pragma once
// A text command run with temporary files as its standard streams: the status it ends with and
// what it wrote to standard output and standard error.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "shell/text_command.h"

namespace merko::testing {

struct Outcome {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline std::string Contents(std::FILE* stream) {
  std::rewind(stream);
  std::string text;
  char piece[4096];
  std::size_t n = 0;
  while ((n = std::fread(piece, 1, sizeof piece, stream)) > 0) text.append(piece, n);
  return text;
}

// Runs `command` with `input` on its standard input and both outputs collected.
inline Outcome Run(const std::function<int(TextStreams)>& command, std::string_view input = {}) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!input.empty()) std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  Outcome outcome;
  outcome.Status = command(TextStreams{in, out, err});
  outcome.Out = Contents(out);
  outcome.Err = Contents(err);
  for (std::FILE* stream : {in, out, err}) std::fclose(stream);
  return outcome;
}

}  // namespace merko::testing
