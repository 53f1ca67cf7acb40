/*
 * Runs an Xvfb server as a child process and reads its screen back as RGB bytes. The constructor
 * forks, learns the display number through a pipe and connects to it. Screenshot() uses that
 * connection, so it needs running() to be true.
 */
#include "support/XvfbDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

XvfbDisplay::XvfbDisplay(int width, int height) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        // The write end stays open across exec, so the server gets it as a plain descriptor
        // number.
        const std::string fd = std::to_string(pipeFds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        return;
    }
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    // If exec fails, the child's exit closes the last write end, read returns 0 and the number
    // stays empty, leaving display_ null.
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(pipeFds[0]);
    if (!number.empty()) {
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
    }
}

XvfbDisplay::~XvfbDisplay() {
    if (display_) {
        XCloseDisplay(display_);
    }
    // After a failed pipe or fork pid_ is -1, which kill would take as every process it may
    // signal. Waiting afterwards reaps the child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

Picture XvfbDisplay::Screenshot() const {
    Picture picture;
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, root, &attributes);
    XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        return picture;
    }
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
    // X counts rows from the top, so a height of 600 starts at y = 599.
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // A pixel of 0x112233 is stored as 0x11, 0x22, 0x33.
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel >> 16) & 0xFF));
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel >> 8) & 0xFF));
            picture.rgb.push_back(static_cast<std::uint8_t>(pixel & 0xFF));
        }
    }
    XDestroyImage(image);
    return picture;
}

}  // namespace testing_support
