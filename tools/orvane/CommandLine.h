#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/CanonicalJson.h"

namespace orvane::cli {

// Exit statuses shared by every subcommand.
inline constexpr int exitOk = 0;
inline constexpr int exitBadInput = 1;  // the input was read but is not what the command needs
inline constexpr int exitUsage = 2;  // unknown command or option, missing argument, unreadable file
inline constexpr int exitFailed = 3;  // the work could not be done (a store was not written)

// One level of the command tree: a name, a one-line summary, and either subcommands or a runner
// that receives the remaining arguments.
struct Command {
    std::string name;
    std::string summary;
    std::string usage;  // argument synopsis shown by --help, e.g. "[FILE|-]"
    std::vector<Command> subcommands;
    std::function<int(std::span<const std::string_view>)> run;
    // A command may run, help and all, in the executable "orvane-" + the name of its top-level
    // group beside this one, so that the libraries only it needs load only when it runs. Such an
    // entry carries just its name and summary; the helper executable holds the rest and is
    // handed the whole command line.
    bool runsInHelper = false;
};

// Dispatches `args` (without the program name) through `root`, printing help for "--help" or
// "-h" at any level and a usage error for an unknown subcommand. Returns the exit status; a
// command that runs in a helper executable replaces this process with it, passing `args` on.
[[nodiscard]] int dispatch(const Command& root, std::span<const std::string_view> args);

// Reads the whole of FILE, or standard input for "-" or an absent path. Inputs larger than
// 64 MiB are refused. On failure prints a message to stderr and gives nullopt.
[[nodiscard]] std::optional<std::string> readInput(std::optional<std::string_view> path);

// The bytes of an input as readInput takes them, for a command whose input may be large: a
// regular file is mapped into memory, not copied; anything else is read by readInput, which also
// reports every failure. The bytes stay valid while the object lives.
class InputBytes final {
public:
    [[nodiscard]] static std::optional<InputBytes> open(std::string_view path);
    InputBytes(InputBytes&& other) noexcept;
    InputBytes& operator=(InputBytes&&) = delete;
    ~InputBytes();

    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    InputBytes() = default;

    std::string read_;
    void* mapped_ = nullptr;
    std::span<const std::uint8_t> bytes_;
};

// Writes `value` as canonical JSON and a line feed to stdout.
void printJson(const orvane::json::CanonicalJson& value);

// Prints "orvane: " + message to stderr and returns `status`.
int fail(int status, std::string_view message);

// Splits the arguments of a leaf command into named options (taking a value) and positionals.
// Unknown options and a missing value are usage errors reported through `error`.
struct ParsedArguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string_view> positionals;
    [[nodiscard]] std::optional<std::string_view> option(std::string_view name) const;
};
[[nodiscard]] std::optional<ParsedArguments> parseArguments(
    std::span<const std::string_view> args, std::span<const std::string_view> optionNames,
    std::size_t maxPositionals, std::string& error);

}  // namespace orvane::cli
