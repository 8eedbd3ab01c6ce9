// Holds a lock on a file the way the package manager takes its own (a POSIX
// record lock through fcntl, which flock(1) does not take), so that a test
// can play another package manager that is busy.
//
//   quillarn_hold_lock FILE READY_FILE [SECONDS]
//       Locks FILE (created if missing) for writing, then creates READY_FILE
//       and holds the lock until it is ended by a signal, or SECONDS (60 by
//       default) have passed, so that a test that dies leaves no lock behind
//       for long.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE READY_FILE [SECONDS]\n", argv[0]);
        return 2;
    }
    const unsigned seconds = argc == 4 ? static_cast<unsigned>(std::atoi(argv[3])) : 60u;

    const int fd = open(argv[1], O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    if (fd < 0) {
        std::fprintf(stderr, "quillarn_hold_lock: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLKW, &whole) != 0) {
        std::fprintf(stderr, "quillarn_hold_lock: lock %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const int ready = open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (ready < 0) {
        std::fprintf(stderr, "quillarn_hold_lock: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    close(ready);

    // sleep() returns early on a signal that is caught; none is, so a
    // signal ends the process, and the lock goes with it.
    for (unsigned left = seconds; left > 0;) {
        left = sleep(left);
    }
    return 0;
}
