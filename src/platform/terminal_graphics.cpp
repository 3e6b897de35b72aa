// The terminal's pixel graphics: the start-up query and the bytes of a picture.
#include "platform/terminal_graphics.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/picture_output.h"

namespace platform {

// Finds out which pixel graphics the terminal understands and builds the byte stream that shows a
// picture with them. probeGraphics sends the query, gathers the answer piece by piece and gives
// everything received so far to parseGraphicsReply until that reports the reply complete.
// pictureBytes takes a protocol as its argument and prefixes the kitty or sixel data with a move
// to the top left cell. The functions share nothing but the constant query.
const char GRAPHICS_QUERY[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c";

namespace {

constexpr int PROBE_MS = 400;

long nowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

bool writeFd(int fd, const char* s, size_t n) {
    // write may accept fewer bytes than asked, so the loop goes on from where the last call
    // stopped.
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0) return false;
        s += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

GraphicsProtocol parseGraphicsReply(std::string_view reply, bool& complete) {
    complete = false;
    bool kitty = false;
    bool sixel = false;
    size_t apc = reply.find("\033_G");
    if (apc != std::string_view::npos) {
        size_t end = reply.find("\033\\", apc);
        // For "\033_Gi=31;OK\033\\" the body is "i=31;OK", and the text after its first semicolon
        // decides.
        std::string_view body = reply.substr(apc + 3, end == std::string_view::npos ? std::string_view::npos : end - apc - 3);
        size_t semi = body.find(';');
        kitty = semi != std::string_view::npos && body.substr(semi + 1).substr(0, 2) == "OK";
    }
    size_t da = reply.find("\033[?");
    if (da != std::string_view::npos) {
        size_t end = reply.find('c', da);
        // Without the closing "c" the attributes are still arriving, so complete stays false and
        // the probe reads on.
        if (end != std::string_view::npos) {
            complete = true;
            std::string_view params = reply.substr(da + 3, end - da - 3);
            size_t at = 0;
            // "\033[?62;4c" is split into "62" and "4", and the second sets sixel. Whole
            // parameters are compared, so "14" does not match.
            while (at <= params.size()) {
                size_t semi = params.find(';', at);
                std::string_view p = params.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at);
                if (p == "4") sixel = true;
                if (semi == std::string_view::npos) break;
                at = semi + 1;
            }
        }
    }
    if (kitty) return GraphicsProtocol::KITTY;
    return sixel ? GraphicsProtocol::SIXEL : GraphicsProtocol::NONE;
}

GraphicsProtocol probeGraphics(int inFd, int outFd) {
    const char* tmux = std::getenv("TMUX");
    const char* sty = std::getenv("STY");
    if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return GraphicsProtocol::NONE;
    struct termios saved;
    if (tcgetattr(inFd, &saved) != 0) return GraphicsProtocol::NONE;
    struct termios raw = saved;
    // The reply has no newline, so line mode would hold it back from read; echo would print it on
    // the screen.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inFd, TCSANOW, &raw) != 0) return GraphicsProtocol::NONE;
    GraphicsProtocol result = GraphicsProtocol::NONE;
    if (writeFd(outFd, GRAPHICS_QUERY, std::strlen(GRAPHICS_QUERY))) {
        std::string reply;
        // One deadline covers all reads, so a reply that trickles in cannot stretch the wait.
        long deadline = nowMs() + PROBE_MS;
        bool complete = false;
        while (!complete && reply.size() < 4096) {
            long left = deadline - nowMs();
            if (left <= 0) break;
            struct pollfd pfd = {inFd, POLLIN, 0};
            if (::poll(&pfd, 1, int(left)) <= 0) break;
            char buf[256];
            ssize_t n = ::read(inFd, buf, sizeof buf);
            if (n <= 0) break;
            reply.append(buf, size_t(n));
            // A sequence can be split between two reads, so the whole reply is parsed again each
            // time. A kitty OK counts even if the time then runs out.
            result = parseGraphicsReply(reply, complete);
        }
    }
    tcsetattr(inFd, TCSANOW, &saved);
    return result;
}

std::string pictureBytes(GraphicsProtocol protocol, const console::Picture& picture, int pixelWidth,
                         int pixelHeight) {
    int scale = pictureScale(picture, pixelWidth, pixelHeight);
    // Failures below return a new empty string instead of this one, since a bare cursor move would
    // look like a picture to the caller.
    std::string out = "\033[1;1H";
    switch (protocol) {
        case GraphicsProtocol::KITTY: {
            // A terminal too small for the picture's own size fits it to the 80 x 25 cells itself.
            std::vector<uint8_t> png = console::encodePng(picture, scale < 1 ? 1 : scale, false);
            if (png.empty()) return std::string();
            return out + kittyStream(png, scale < 1 ? 80 : 0, scale < 1 ? 25 : 0);
        }
        case GraphicsProtocol::SIXEL: {
            if (scale < 1) return std::string();
            std::string sixel = sixelStream(picture, scale);
            if (sixel.empty()) return std::string();
            return out + sixel;
        }
        case GraphicsProtocol::NONE: break;
    }
    return std::string();
}

}  // namespace platform
