// The mesh's PLY writer. Exports of a fully grown mesh run to 1.5 million
// vertex lines and millions of face lines while the frame loop waits, so the
// text is formatted with std::to_chars (locale-independent, and exactly the
// C library's %g with precision 6) into one fixed buffer that goes to the
// file with plain write calls: memory stays the size of that buffer however
// large the mesh is. The file is written under a temporary name in the same
// folder and renamed when complete, so a failed export never leaves a
// half-written .ply behind.

#include "ofColor.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofUtils.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kTempBaseLength = 200;

// Buffered writer on a file descriptor. The first failure sticks: later
// writes are dropped and the errno of that failure is kept for the report.
class PlyOutput {
public:
    static constexpr std::size_t kBufferSize = std::size_t(1) << 20;
    // The longest record either form writes is far below this.
    static constexpr std::size_t kRecordReserve = 256;

    explicit PlyOutput(int fd) : fd_(fd), buffer_(kBufferSize) {}

    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    // Makes room for one record of at most kRecordReserve bytes.
    void reserveRecord() {
        if (kBufferSize - used_ < kRecordReserve) {
            flush();
        }
    }

    void text(const char* s, std::size_t n) {
        if (n > kBufferSize - used_) {
            flush();
        }
        if (n > kBufferSize) {
            writeAll(s, n);
            return;
        }
        std::memcpy(buffer_.data() + used_, s, n);
        used_ += n;
    }
    void text(const std::string& s) { text(s.data(), s.size()); }
    void line(const std::string& s) {
        text(s);
        put('\n');
    }

    // The record helpers below rely on reserveRecord() having been called.
    void put(char c) { buffer_[used_++] = c; }
    void number(double value) {
        char* begin = buffer_.data() + used_;
        const auto result = std::to_chars(begin, buffer_.data() + kBufferSize, value,
                                          std::chars_format::general, 6);
        used_ += static_cast<std::size_t>(result.ptr - begin);
    }
    void number(std::uint64_t value) {
        char* begin = buffer_.data() + used_;
        const auto result = std::to_chars(begin, buffer_.data() + kBufferSize, value);
        used_ += static_cast<std::size_t>(result.ptr - begin);
    }
    template <typename T> void binary(T value) {
        // PLY's binary_little_endian; every machine this runs on is little-endian.
        std::memcpy(buffer_.data() + used_, &value, sizeof(T));
        used_ += sizeof(T);
    }

    void flush() {
        writeAll(buffer_.data(), used_);
        used_ = 0;
    }

private:
    void writeAll(const char* data, std::size_t size) {
        while (size > 0 && error_ == 0) {
            const ssize_t written = ::write(fd_, data, size);
            if (written < 0) {
                if (errno != EINTR) {
                    error_ = errno;
                }
                continue;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

std::size_t faceCount(const ofMesh& mesh) {
    const std::size_t indices = mesh.getNumIndices();
    return (indices > 0 ? indices : mesh.getNumVertices()) / 3;
}

void writeHeader(PlyOutput& out, const ofMesh& mesh, bool useBinary) {
    const std::size_t vertices = mesh.getNumVertices();
    out.line("ply");
    out.line(useBinary ? "format binary_little_endian 1.0" : "format ascii 1.0");
    if (vertices > 0) {
        out.line("element vertex " + std::to_string(vertices));
        out.line("property float x");
        out.line("property float y");
        out.line("property float z");
        if (mesh.hasColors()) {
            out.line("property uchar red");
            out.line("property uchar green");
            out.line("property uchar blue");
            out.line("property uchar alpha");
        }
    }
    out.line("element face " + std::to_string(faceCount(mesh)));
    out.line("property list uchar int vertex_indices");
    out.line("end_header");
}

// A mesh may hold fewer colours than vertices while it is being built by
// hand; a vertex without its colour is written as opaque black rather than
// reading past the colour list.
ofFloatColor colorOf(const ofMesh& mesh, std::size_t i) {
    const auto& colors = mesh.getColors();
    return i < colors.size() ? colors[i] : ofFloatColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void writeAsciiBody(PlyOutput& out, const ofMesh& mesh) {
    const auto& vertices = mesh.getVertices();
    const bool colored = mesh.hasColors();
    for (std::size_t i = 0; i < vertices.size() && !out.failed(); ++i) {
        out.reserveRecord();
        out.number(double(vertices[i].x));
        out.put(' ');
        out.number(double(vertices[i].y));
        out.put(' ');
        out.number(double(vertices[i].z));
        if (colored) {
            const ofFloatColor c = colorOf(mesh, i);
            for (float channel : {c.r, c.g, c.b, c.a}) {
                out.put(' ');
                out.number(std::uint64_t(ofkit::floatChannelToByte(channel)));
            }
        }
        out.put('\n');
    }
    const auto& indices = mesh.getIndices();
    const std::size_t faces = faceCount(mesh);
    for (std::size_t k = 0; k < faces && !out.failed(); ++k) {
        out.reserveRecord();
        out.put('3');
        for (std::size_t j = 3 * k; j < 3 * k + 3; ++j) {
            out.put(' ');
            out.number(std::uint64_t(indices.empty() ? j : indices[j]));
        }
        out.put('\n');
    }
}

void writeBinaryBody(PlyOutput& out, const ofMesh& mesh) {
    const auto& vertices = mesh.getVertices();
    const bool colored = mesh.hasColors();
    for (std::size_t i = 0; i < vertices.size() && !out.failed(); ++i) {
        out.reserveRecord();
        out.binary(vertices[i].x);
        out.binary(vertices[i].y);
        out.binary(vertices[i].z);
        if (colored) {
            const ofFloatColor c = colorOf(mesh, i);
            for (float channel : {c.r, c.g, c.b, c.a}) {
                out.binary(ofkit::floatChannelToByte(channel));
            }
        }
    }
    const auto& indices = mesh.getIndices();
    const std::size_t faces = faceCount(mesh);
    for (std::size_t k = 0; k < faces && !out.failed(); ++k) {
        out.reserveRecord();
        out.binary(std::uint8_t(3));
        for (std::size_t j = 3 * k; j < 3 * k + 3; ++j) {
            out.binary(std::int32_t(indices.empty() ? j : indices[j]));
        }
    }
}

void createEnclosingFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) {
        return;
    }
    if (!std::filesystem::create_directories(folder, ec) && ec) {
        ofLogError("ofDirectory") << "createDirectory(): couldn't create directory \""
                                  << folder.string() << "\": " << ec.message();
    }
}

void logWriteFailure(const std::string& path, int error) {
    ofLogError("ofMesh") << "save(): couldn't write \"" << path << "\": " << std::strerror(error);
}

// The permissions a freshly created file would get; the temporary file starts
// private, and the finished export should not.
mode_t defaultFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ofMesh::save(const std::string& path, bool useBinary) const {
    const std::string target = ofToDataPath(path);
    const std::filesystem::path targetPath(target);
    createEnclosingFolder(targetPath);

    // A hidden name that no "*.ply" pattern matches while the file is
    // incomplete, short enough that any name the file system takes for the
    // target also fits the temporary.
    std::string tempBase = targetPath.filename().string();
    if (tempBase.size() > kTempBaseLength) {
        tempBase.resize(kTempBaseLength);
    }
    std::filesystem::path tempPath = targetPath;
    tempPath.replace_filename("." + tempBase + ".XXXXXX");
    std::string tempName = tempPath.string();
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        logWriteFailure(target, errno);
        return false;
    }

    PlyOutput out(fd);
    writeHeader(out, *this, useBinary);
    if (useBinary) {
        writeBinaryBody(out, *this);
    } else {
        writeAsciiBody(out, *this);
    }
    out.flush();

    int error = out.error();
    if (error == 0 && ::fchmod(fd, defaultFileMode()) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(tempName.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(tempName.c_str());
        logWriteFailure(target, error);
        return false;
    }
    return true;
}
