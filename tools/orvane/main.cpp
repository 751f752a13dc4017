/*
 * Assembles the tree of top-level commands and hands the arguments to dispatch, whose result
 * becomes the exit status. Some entries come from functions that build full commands; the others
 * are placeholders for helpers, with just a name and a summary.
 */
#include <string_view>
#include <vector>

#include "Commands.h"
#include "GroupSummaries.h"

int main(int argc, char** argv) {
    using namespace orvane::cli;
    // Commands that need Qt or heavier libraries run in helper executables (see CMakeLists.txt);
    // the lists of commands show them in their place all the same.
    const auto inHelper = [](const char* name, const char* summary) {
        // A placeholder has no subcommands and no handler of its own; the final true is what sets
        // it apart.
        return Command{name, summary, "", {}, {}, true};
    };
    const Command root{
        "orvane",
        "OrvaneNextKit's command line: the kit's features for scripts and for trying them out.\n"
        "Results are JSON on stdout; errors go to stderr with a non-zero exit status\n"
        "(1: the input is not what the command needs, 2: usage). '-' reads standard input.",
        "",
        {shareCommand(inHelper("room", summaries::shareRoom)), seedCommand(),
         inHelper("voice", summaries::voice), inHelper("workspace", summaries::workspace),
         inHelper("portfolio", summaries::portfolio), inHelper("sync", summaries::sync),
         inHelper("reel", summaries::reel), replayCommand(), lzfseCommand(),
         inHelper("match", summaries::match), inHelper("audit", summaries::audit),
         inHelper("bake", summaries::bake), inHelper("radiance", summaries::radiance),
         inHelper("sky", summaries::sky), inHelper("foley", summaries::foley)},
        {}};
    // The program name is skipped, so "orvane voice quick" yields "voice" and "quick". The views
    // point into argv, which lasts as long as main.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return dispatch(root, args);
}
