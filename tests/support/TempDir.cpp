/*
 * Makes a uniquely named folder, resolves relative names below it and deletes the tree on
 * destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tavtest.XXXXXX";
  // mkdtemp overwrites the six X's in tmpl's own buffer, so tmpl then holds the real path.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  m_path = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec given, a file system error does not throw out of the destructor.
  std::filesystem::remove_all(m_path, ec);
}

void TempDir::mkdirs(const std::string& relative) const {
  std::filesystem::create_directories(file(relative));
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path p(file(relative));
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(file(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
