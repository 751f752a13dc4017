#pragma once

#include <filesystem>
#include <string>

namespace orvane::test {

// A fresh directory of its own (mode 0700, a random name), removed with everything in it when the
// object goes. Made under `parent`, by default the system's temporary directory ($TMPDIR or
// /tmp). Throws std::system_error when the directory cannot be made, so a test fails there, saying
// why, rather than writing somewhere unintended.
class TemporaryDirectory final {
public:
    TemporaryDirectory();
    explicit TemporaryDirectory(const std::filesystem::path& parent);
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // `name` inside the directory.
    [[nodiscard]] std::string filePath(const std::string& name) const { return path_ + '/' + name; }

private:
    std::string path_;
};

}  // namespace orvane::test
