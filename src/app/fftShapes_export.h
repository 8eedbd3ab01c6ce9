#pragma once
// The file name of one PLY export, from the song title typed in the export
// dialog. They depend on nothing but their arguments; what they change in a
// title they log as a warning.

#include <cstddef>
#include <cstdint>
#include <string>

// The longest name, in bytes, that a Linux file system (ext4, btrfs, xfs,
// tmpfs) takes for one part of a path; a longer one fails with "File name
// too long".
constexpr std::size_t kLongestPathPart = 255;

// True when `title` used as a file name would leave the data folder: an
// absolute path, or a ".." component before the last one (the last one gets
// " <ms>.ply" appended, so it is always a plain file name).
bool exportTitleLeavesDataFolder(const std::string& title);

// The title as it goes into the file name: unchanged, unless it would leave
// the data folder; then each '/' becomes '_' (and a warning is logged), so
// the file lands directly in the data folder.
std::string exportSafeTitle(const std::string& title);

// The first at most `maxBytes` bytes of `text`, cut between whole UTF-8
// characters: a character the cut would split is left out. Text that is not
// UTF-8 is backed off over at most three bytes, so it is never cut to nothing.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes);

// The title with each '/'-separated part short enough for the file system:
// a folder part at most kLongestPathPart bytes, the last part so that with
// `suffix` (" <ms>.ply") after it the file name is at most kLongestPathPart
// bytes. Parts that fit stay as typed; each shortened one is logged as a
// warning.
std::string exportFittedTitle(const std::string& title, const std::string& suffix);

// "<title> <timeMs>.ply" for a non-empty answer (a single blank counts as
// text), the title made safe and then fitted as above;
// "mesh_stuff_<timeMs>.ply" for an empty one. timeMs is milliseconds since
// the Unix epoch, written as plain decimal digits.
std::string exportFileName(const std::string& answer, std::uint64_t timeMs);
