// A fresh folder under the system's temporary folder for one test, removed with everything in it.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
  public:
    // The folder's name starts with prefix; throws when it cannot be made.
    explicit TempFolder(const std::string& prefix = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path, ending with "/".
    const std::string& path() const { return _path; }
    // Writes bytes to the relative name (its folders are made) and returns the file's absolute path.
    std::string write(const std::string& name, const std::string& bytes) const;

  private:
    std::string _path;
};

} // namespace testsupport
