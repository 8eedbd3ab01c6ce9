#pragma once
// The file name of one PLY export, from the song title typed in the export
// dialog. Pure functions, any thread.

#include <cstdint>
#include <string>

// True when `title` used as a file name would leave the data folder: an
// absolute path, or a ".." component before the last one (the last one gets
// " <ms>.ply" appended, so it is always a plain file name).
bool exportTitleLeavesDataFolder(const std::string& title);

// The title as it goes into the file name: unchanged, unless it would leave
// the data folder; then each '/' becomes '_' (and a warning is logged), so
// the file lands directly in the data folder.
std::string exportSafeTitle(const std::string& title);

// "<title> <timeMs>.ply" for a non-empty answer (a single blank counts as
// text), "mesh_stuff_<timeMs>.ply" for an empty one. timeMs is milliseconds
// since the Unix epoch, written as plain decimal digits.
std::string exportFileName(const std::string& answer, std::uint64_t timeMs);
