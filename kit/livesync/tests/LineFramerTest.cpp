/*
 * Feeds byte chunks to a LineFramer and checks which lines come out, wherever the chunks are cut.
 * The table cases go through one helper with a limit of 8 bytes; two separate tests cover the end
 * of the stream and a long run of bytes without a line feed.
 */
#include "livesync/LineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::livesync::LineFramer;

std::vector<std::string> frame(const std::vector<std::string>& chunks, std::size_t maxLine,
                               bool finish = false) {
    // One framer takes all the chunks, because the split cases depend on what it carries over from
    // one push to the next.
    LineFramer framer(maxLine);
    std::vector<std::string> lines;
    const auto sink = [&](std::string_view line) { lines.emplace_back(line); };
    for (const auto& chunk : chunks)
        framer.push(chunk, sink);
    if (finish) framer.finish(sink);
    return lines;
}

struct FramingCase {
    const char* what;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
    friend void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.what; }
};

class LineFramerCases : public ::testing::TestWithParam<FramingCase> {};

TEST_P(LineFramerCases, SplitsTheStreamAtLineFeeds) {
    // With a limit of 8, "12345678" is kept and "123456789" is dropped, and so is "12345" followed
    // by "6789", since 5 + 4 = 9 bytes.
    EXPECT_EQ(frame(GetParam().chunks, 8), GetParam().lines) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Chunkings, LineFramerCases,
    ::testing::Values(
        FramingCase{"one line per chunk", {"abc\n", "de\n"}, {"abc", "de"}},
        FramingCase{"two lines in one chunk", {"abc\nde\n"}, {"abc", "de"}},
        FramingCase{"a line split over three chunks", {"a", "bc", "d\n"}, {"abcd"}},
        FramingCase{"a split line then a whole one", {"ab", "c\nxy\nz"}, {"abc", "xy"}},
        FramingCase{"empty lines are lines", {"\n\nA\n"}, {"", "", "A"}},
        FramingCase{"exactly the limit is kept", {"12345678\n"}, {"12345678"}},
        FramingCase{"one byte over is dropped up to its line feed", {"123456789\nok\n"}, {"ok"}},
        FramingCase{"an over-long line split over chunks is dropped whole",
                    {"12345", "6789", "abcdef", "\nok\n"},
                    {"ok"}},
        FramingCase{"the limit counts the buffered part", {"12345", "6789\nok\n"}, {"ok"}}));

TEST(LineFramer, FinishHandsOverAnUnterminatedTailButNotADroppedOne) {
    EXPECT_EQ(frame({"ab\ncd"}, 8, true), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(frame({"ab\n123456789"}, 8, true), (std::vector<std::string>{"ab"}));
}

TEST(LineFramer, AFloodWithoutLineFeedsKeepsTheBufferBounded) {
    LineFramer framer(8192);
    std::vector<std::string> lines;
    const std::string block(65536, 'x');
    for (int i = 0; i < 160; ++i) {  // 10 MiB
        framer.push(block, [&](std::string_view line) { lines.emplace_back(line); });
        // Each block is eight times the limit, so a framer that stored a whole block before
        // checking its length would already fail in the first round.
        ASSERT_LE(framer.bufferedBytes(), 8192u);
    }
    // The leading line feed ends the over-long line, so all 160 blocks count as one dropped line
    // and "after" is the first line delivered.
    framer.push("\nafter\n", [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(lines, std::vector<std::string>{"after"});
    EXPECT_EQ(framer.droppedLines(), 1u);
}

}  // namespace
