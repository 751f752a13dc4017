/*
 * Carries a command line from the command tree to the command that runs it, and gives commands
 * their shared input, output and argument parsing. Dispatch walks down one subcommand per argument
 * until it reaches a leaf, which gets the remaining arguments, or an entry that lives in a helper
 * executable, which gets the whole line. Inputs are read into a string or mapped into memory under
 * one size limit. Errors are printed where they are found and travel back as a status or an empty
 * optional; parseArguments instead leaves its message to the caller.
 */
#include "CommandLine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <utility>

namespace orvane::cli {
namespace {

// 67,108,864 bytes; an input of exactly this size is still accepted. The messages in readInput
// spell the limit out and must change with it.
constexpr std::size_t maxInputBytes = 64u << 20;

// The first sentence of a summary on one line, for the list of a group's commands.
std::string firstSentence(std::string summary) {
    for (char& c : summary) {
        if (c == '\n') c = ' ';
    }
    // Line feeds are already spaces here, so a full stop at a line's end counts as well. "Reads a
    // file.\nThen more." gives "Reads a file."; with no match the whole summary is used.
    const auto end = summary.find(". ");
    return end == std::string::npos ? summary : summary.substr(0, end + 1);
}

void printHelp(const Command& command, const std::string& path) {
    std::cout << "Usage: " << path;
    if (!command.subcommands.empty()) {
        std::cout << " COMMAND ...\n\n" << command.summary << "\n\nCommands:\n";
        // Names are padded to ten columns, so "audit" gets five spaces; a name of ten or more
        // letters still gets one.
        for (const auto& sub : command.subcommands) {
            std::cout << "  " << sub.name
                      << std::string(sub.name.size() < 10 ? 10 - sub.name.size() : 1, ' ')
                      << firstSentence(sub.summary) << '\n';
        }
        std::cout << "\nRun '" << path << " COMMAND --help' for a command's own options.\n";
    } else {
        std::cout << (command.usage.empty() ? "" : " ") << command.usage << "\n\n"
                  << command.summary << '\n';
    }
}

// Replaces this process with the helper executable "orvane-" + the top-level group found beside
// it, handing it the whole command line `all` as it came. Only returns when the helper cannot be
// started.
int runHelper(std::span<const std::string_view> all) {
    std::error_code error;
    // The link names the running executable itself, so the helper is found beside it whatever the
    // working directory or PATH.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::string helper = (self.parent_path() / ("orvane-" + std::string(all[0]))).string();
    // The helper's path becomes argv[0] and the full line follows, group name included. `owned`
    // must not change once the pointers below are taken from it.
    std::vector<std::string> owned{helper};
    owned.insert(owned.end(), all.begin(), all.end());
    std::vector<char*> argv;
    for (auto& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (!error) execv(helper.c_str(), argv.data());
    // execv returns only on failure, so errno is read at once, before another call can overwrite
    // it.
    const int reason = error ? error.value() : errno;
    return fail(exitUsage, "cannot run '" + helper + "': " + std::strerror(reason));
}

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

// `all` is the whole command line, `args` what is left of it below `command`.
int dispatchAt(const Command& command, std::span<const std::string_view> all,
               std::span<const std::string_view> args, const std::string& path) {
    if (command.subcommands.empty()) {
        // Help wins wherever it stands, even in the place of an option's value: "--app --help"
        // prints help and runs nothing.
        for (const auto arg : args) {
            if (isHelp(arg)) {
                printHelp(command, path);
                return exitOk;
            }
        }
        return command.run(args);
    }
    // A group named without a command shows the same help as --help but counts as a usage error.
    if (args.empty()) {
        printHelp(command, path);
        return exitUsage;
    }
    if (isHelp(args[0])) {
        printHelp(command, path);
        return exitOk;
    }
    for (const auto& sub : command.subcommands) {
        if (sub.name != args[0]) continue;
        // Checked before descending, so that --help further along the line also reaches the
        // helper, which holds the real usage text.
        if (sub.runsInHelper) return runHelper(all);
        return dispatchAt(sub, all, args.subspan(1), path + " " + sub.name);
    }
    return fail(exitUsage,
                "unknown command '" + std::string(args[0]) + "' (see '" + path + " --help')");
}

}  // namespace

int dispatch(const Command& root, std::span<const std::string_view> args) {
    return dispatchAt(root, args, args, root.name);
}

std::optional<std::string> readInput(std::optional<std::string_view> path) {
    std::string data;
    if (!path || *path == "-") {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
            // Tested before appending, so the string never grows past the limit. Empty input is
            // not a failure and gives an empty string.
            if (data.size() + n > maxInputBytes) {
                fail(exitUsage, "standard input is larger than 64 MiB");
                return std::nullopt;
            }
            data.append(buffer, n);
        }
        return data;
    }
    std::ifstream file{std::string(*path), std::ios::binary};
    if (!file) {
        fail(exitUsage, "cannot read '" + std::string(*path) + "'");
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    const auto size = file.tellg();
    // tellg gives -1 when the position cannot be told, as for a pipe.
    if (size < 0 || static_cast<std::size_t>(size) > maxInputBytes) {
        fail(exitUsage, "'" + std::string(*path) + "' is not a regular file of at most 64 MiB");
        return std::nullopt;
    }
    // One read into memory sized once: the file is read as it stands, even if it changed size.
    file.seekg(0);
    data.resize(static_cast<std::size_t>(size));
    file.read(data.data(), size);
    // Cuts the string to what was really read: if a file of 100 bytes has shrunk to 60, the unused
    // 40 go.
    data.resize(static_cast<std::size_t>(file.gcount()));
    return data;
}

std::optional<InputBytes> InputBytes::open(std::string_view path) {
    InputBytes input;
    if (path != "-") {
        const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        // mmap refuses a length of zero, so empty files take the readInput path, as do oversized
        // ones, which get their error message there.
        if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<std::size_t>(info.st_size) <= maxInputBytes) {
            const auto size = static_cast<std::size_t>(info.st_size);
            void* const mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                input.mapped_ = mapped;
                input.bytes_ = {static_cast<const std::uint8_t*>(mapped), size};
            }
        }
        // A mapping outlives its descriptor, so closing here is right whether or not mapping
        // worked.
        if (fd >= 0) close(fd);
        if (input.mapped_) return input;
    }
    auto read = readInput(path);
    if (!read) return std::nullopt;
    input.read_ = std::move(*read);
    // Taken only after the string has reached its final member, since the span points into it.
    input.bytes_ = {reinterpret_cast<const std::uint8_t*>(input.read_.data()), input.read_.size()};
    return input;
}

// A short string keeps its characters inside the object, so moving it changes their address; the
// span is therefore rebuilt from this object's own `read_`. A mapping stays where it is and its
// span is copied. This relies on `bytes_` being declared after the other two members.
InputBytes::InputBytes(InputBytes&& other) noexcept
    : read_(std::move(other.read_)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      bytes_(mapped_
                 ? other.bytes_
                 : std::span{reinterpret_cast<const std::uint8_t*>(read_.data()), read_.size()}) {
    other.bytes_ = {};
}

InputBytes::~InputBytes() {
    // `bytes_` covers exactly the mapped length. A moved-from object has a null `mapped_`, so the
    // mapping is released once.
    if (mapped_) munmap(mapped_, bytes_.size());
}

void printJson(const orvane::json::CanonicalJson& value) {
    // Every value the commands print comes from validated kit records, so writing cannot fail;
    // an unwritable value prints null rather than half a document.
    std::cout << orvane::json::writeCanonicalJson(value).value_or("null") << '\n';
}

// This does not end the process: the caller has to return the status.
int fail(int status, std::string_view message) {
    std::cerr << "orvane: " << message << '\n';
    return status;
}

std::optional<std::string_view> ParsedArguments::option(std::string_view name) const {
    // The first match wins, so "--app a --app b" gives "a". The view points into this object's
    // strings and lasts only as long as they do.
    for (const auto& [key, value] : options) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::optional<ParsedArguments> parseArguments(std::span<const std::string_view> args,
                                              std::span<const std::string_view> optionNames,
                                              std::size_t maxPositionals, std::string& error) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" or "--" and single-dash words such as "-x" are positionals; "-" must pass
        // because it stands for standard input.
        if (arg.size() > 2 && arg.starts_with("--")) {
            const auto eq = arg.find('=');
            // For "--app=x" the '=' is at 5, so the name is the 3 characters from 2.
            const std::string_view name = arg.substr(2, eq == arg.npos ? arg.npos : eq - 2);
            bool known = false;
            for (const auto candidate : optionNames)
                known = known || candidate == name;
            if (!known) {
                error = "unknown option '--" + std::string(name) + "'";
                return std::nullopt;
            }
            if (eq != arg.npos) {
                // Only the first '=' splits, so a value may contain more of them, and "--app="
                // gives an empty value.
                parsed.options.emplace_back(name, arg.substr(eq + 1));
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, even with leading dashes, and
                // is skipped by the loop.
                parsed.options.emplace_back(name, args[++i]);
            } else {
                error = "option '--" + std::string(name) + "' needs a value";
                return std::nullopt;
            }
        } else {
            parsed.positionals.push_back(arg);
        }
    }
    // The index names the first surplus argument: with a maximum of 1, the second positional is
    // reported.
    if (parsed.positionals.size() > maxPositionals) {
        error = "unexpected argument '" + std::string(parsed.positionals[maxPositionals]) + "'";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace orvane::cli
