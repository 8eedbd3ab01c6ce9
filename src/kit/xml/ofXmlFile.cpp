/*
 * Reads a whole regular file up to a size cap, and replaces a file by writing a temporary sibling,
 * syncing, closing and renaming it over the target. FileDescriptor closes each descriptor on every
 * way out, and its close() lets replaceFile see write errors that only appear at close. A symbolic
 * link is resolved first, so the rename replaces the link's target, and the new file takes the old
 * file's mode.
 */
#include "ofXmlFile.h"

#include "ofLog.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ofxml {
namespace {

// Closes on every path out of the functions below.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a late write error (NFS, full disk) is seen.
    bool close() {
        const int fd = fd_;
        // The descriptor is marked closed before ::close, so the destructor never closes it a
        // second time, even when close fails.
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

void logWriteError(const std::string& path, int error) {
    ofLogError("ofXml") << "save(): couldn't write " << quoted(path) << ": "
                        << std::strerror(error);
}

bool writeAll(int fd, const std::string& contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at the new offset; an
        // interrupted call is retried.
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// The file that a save really replaces: the target of a symbolic link.
std::string resolveTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        // realpath follows the whole chain of links; a dangling link fails here, so the link path
        // itself is returned and the link is what gets replaced.
        if (::realpath(path.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return path;
}

// Mode for a new file: the old file's, else what a plain create would give.
mode_t modeFor(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // Keeps the permission bits, including setuid, setgid and sticky, and drops the file-type
        // bits.
        return info.st_mode & 07777;
    }
    // The umask can only be read by setting it, so it is set to zero and restored at once; a mask
    // of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool ensureFolder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    std::filesystem::create_directories(folder, error);
    if (error) {
        ofLogError("ofDirectory") << "createDirectory(): couldn't create directory "
                                  << quoted(folder.string()) << ": " << error.message();
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info {};
    // fstat on the open descriptor checks the very file being read, so directories and devices are
    // refused.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        // The size is checked before appending, so at most maxBytes are ever held; a file of
        // exactly maxBytes still loads.
        if (contents.size() + static_cast<std::size_t>(n) > maxBytes) {
            return std::nullopt;
        }
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

bool replaceFile(const std::string& requestedPath, const std::string& contents) {
    const std::string path = resolveTarget(requestedPath);
    const std::filesystem::path target(path);
    if (!ensureFolder(target.parent_path())) {
        return false;
    }
    // mkstemp fills in the six X's in place, which keeps the temporary on the target's file
    // system, as rename needs.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) {
        logWriteError(requestedPath, errno);
        return false;
    }
    // Best effort: some file systems have no modes, and mkstemp's 0600 is safe.
    if (::fchmod(fd.get(), modeFor(path)) != 0) {
        errno = 0;
    }
    // The sync comes before the rename, so the new bytes are on disk before they replace the old
    // file.
    bool ok = writeAll(fd.get(), contents) && ::fsync(fd.get()) == 0;
    int error = errno;
    if (ok && !fd.close()) {
        ok = false;
        error = errno;
    }
    // The rename is the one step that swaps the files; any failure before it leaves the old file
    // as it was.
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        logWriteError(requestedPath, error);
    }
    return ok;
}

} // namespace ofxml
