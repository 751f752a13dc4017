/*
 * Keeps the help summaries as plain constants that need no other header, so a program can show a
 * command's summary without pulling in the code that runs it. Being inline, each has one
 * definition however many sources include it.
 */
#pragma once

// The summaries of the commands that run in helper executables: the command's own help and the
// list of commands in `orvane --help` (or in its group's help) both show them.
namespace orvane::cli::summaries {

inline constexpr const char* voice = "The on-device voice command parser and its domains.";
inline constexpr const char* match = "Peer-to-peer match sessions over UDP.";
// The explicit newlines are part of the text and set where the help wraps; the literals themselves
// are joined with nothing between them.
inline constexpr const char* audit =
    "Audit a screenshot for release quality: exposure and colour gates, leaked developer\n"
    "terms, text at the edges and overlapping labels, a realism score out of 100 and an\n"
    "overall pass. The application name defaults to the file's base name; the blown-out\n"
    "share allowed defaults to 2 %.";
inline constexpr const char* bake =
    "Bake a weathering preset's albedo, normal and roughness maps as PNG files.";
inline constexpr const char* radiance =
    "The neural radiance cache behind the scene's bounce light.";
inline constexpr const char* sky = "Print a time of day's sky rig and the bounce colour it gives.";
// The space after "service" keeps the two joined literals apart.
inline constexpr const char* sync =
    "Live sync with nearby devices over the local network (DNS-SD service "
    "_orvane-sync._tcp, one share code per line).";
// These defaults are prose that no constant feeds, so a changed default must be changed here as
// well.
inline constexpr const char* reel =
    "Render the vertical showcase reel (HEVC in MP4) with a progress bar on stderr, then\n"
    "print its receipt as JSON and the receipt's summary line. Defaults: 1080x1920, 60 fps,\n"
    "90 frames, accent 0.08,0.88,0.78, a fresh Orvane_Reel_XXXXXXXX.mp4 in the temporary\n"
    "folder, and the abstract backdrop unless --snapshot names an image.";
inline constexpr const char* workspace =
    "The workspace ledger kept in the local preferences store and the synced store.";
inline constexpr const char* portfolio =
    "The studio portfolio shared by the family: profile, rewards and discovery cards.";
// Describes one command inside the share group, not a group of its own.
inline constexpr const char* shareRoom =
    "Make the room invite for a blueprint under a three-letter prefix.";
inline constexpr const char* foley =
    "The procedural foley: its synthesis self-check and offline renders.";

}  // namespace orvane::cli::summaries
