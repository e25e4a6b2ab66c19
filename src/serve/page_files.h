// The page's files, built into the program from the repository's web/
// folder (a source file generated at build time), so that nothing is read
// from disk per request.
#pragma once

#include <string_view>

namespace kq::serve {

struct PageFile {
  std::string_view path;  // as requested: "/index.html"
  std::string_view contentType;
  std::string_view body;
};

// The file served at `path` ("/" is "/index.html"); null when none is.
const PageFile* FindPageFile(std::string_view path);

}  // namespace kq::serve
