#include <string_view>
#include <vector>

#include "Commands.h"

int main(int argc, char** argv) {
    using namespace orvane::cli;
    const Command root{
        "orvane",
        "OrvaneNextKit's command line: the kit's features for scripts and for trying them out.\n"
        "Results are JSON on stdout; errors go to stderr with a non-zero exit status\n"
        "(1: the input is not what the command needs, 2: usage). '-' reads standard input.",
        "",
        {shareCommand(), seedCommand(), voiceCommand(), workspaceCommand(), portfolioCommand(),
         syncCommand(), reelCommand(), replayCommand(), lzfseCommand(), matchCommand(),
         auditCommand(), bakeCommand(), radianceCommand(), skyCommand(), foleyCommand()},
        {}};
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return dispatch(root, args);
}
