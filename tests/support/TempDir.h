#pragma once
#include <string>

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it when this goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  // path() + "/" + relative
  std::string file(const std::string& relative) const { return m_path + "/" + relative; }
  // Writes bytes to a file below the folder, creating the folders on the way.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;
  void mkdirs(const std::string& relative) const;

private:
  std::string m_path;
};
