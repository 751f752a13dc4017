/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction.
 */
#include "TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace orvane::test {

TemporaryDirectory::TemporaryDirectory()
    : TemporaryDirectory(std::filesystem::temp_directory_path()) {}

TemporaryDirectory::TemporaryDirectory(const std::filesystem::path& parent) {
    std::string pattern = (parent / "orvane-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so the pattern holds the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(),
                                "cannot make a temporary directory under " + parent.string());
    path_ = std::move(pattern);
}

TemporaryDirectory::~TemporaryDirectory() {
    // With an error code, a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace orvane::test
