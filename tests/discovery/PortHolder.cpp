// Holds a serial port the way another program would, until its standard input closes: with
// exclusive use (TIOCEXCL), a lock on the device (flock), or a UUCP lock file in a folder.
// Prints "holding" once it does.
//
//   port-holder exclusive|flock PATH
//   port-holder lockfile PATH FOLDER

#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: port-holder exclusive|flock|lockfile PATH [FOLDER]\n", stderr);
        return 2;
    }
    const std::string mode = argv[1];
    const int fd = ::open(argv[2], O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror(argv[2]);
        return 1;
    }
    if (mode == "exclusive" && ::ioctl(fd, TIOCEXCL) != 0) {
        std::perror("TIOCEXCL");
        return 1;
    }
    if (mode == "flock" && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        std::perror("flock");
        return 1;
    }
    std::string lockFile;
    if (mode == "lockfile") {
        if (argc < 4)
            return 2;
        const char *name = std::strrchr(argv[2], '/');
        lockFile = std::string(argv[3]) + "/LCK.." + (name ? name + 1 : argv[2]);
        FILE *file = std::fopen(lockFile.c_str(), "w");
        if (!file)
            return 1;
        std::fprintf(file, "%10d\n", static_cast<int>(::getpid()));
        std::fclose(file);
    }
    std::puts("holding");
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    if (!lockFile.empty())
        ::unlink(lockFile.c_str());
    return 0;
}
