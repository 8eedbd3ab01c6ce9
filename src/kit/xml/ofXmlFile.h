#pragma once
// Whole-file reading and safe replacement of a file, for the settings document.
// Main thread; blocking file I/O, called only on load and save.

#include <optional>
#include <string>

namespace ofxml {

// The file's bytes, or std::nullopt when it is missing, not a regular file,
// unreadable or larger than `maxBytes` (no settings file comes near that).
std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes);

// Writes `contents` to a temporary file beside `path` and renames it over
// `path`, so that a full disk or a crash leaves the previous file whole. The
// missing parent folder is created first, with its parents. A symbolic link
// at `path` is followed and its target replaced. On failure logs one error
// line naming the file (or, under "ofDirectory", the folder) and the reason,
// leaves the previous file untouched and returns false.
bool replaceFile(const std::string& path, const std::string& contents);

} // namespace ofxml
