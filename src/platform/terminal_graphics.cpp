// The terminal's pixel graphics: the start-up query and the bytes of a picture.
#include "platform/terminal_graphics.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/picture_output.h"

namespace platform {

// Finds out which pixel graphics the terminal shows and turns a picture into the bytes that draw
// it. probeGraphics sends the query below and hands the growing reply to parseGraphicsReply, until
// the parser reports it complete or time runs out. The resulting TerminalGraphics is the only link
// to the drawing half and is passed in by the caller, since nothing is kept here between calls.
// pictureBytes takes the geometry from placePicture, scales the picture to grey and encodes it for
// the protocol found.
const char GRAPHICS_QUERY[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[?2;4;0S\033[16t\033[c";

namespace {

constexpr int PROBE_MS = 400;

// The monotonic clock keeps a deadline right when the system time is changed meanwhile.
long nowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// write may take only part of the bytes, so the rest is offered again until none is left.
bool writeFd(int fd, const char* s, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w < 0) return false;
        s += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

namespace {

// The numbers of a control sequence's parameters ("2;0;1000;1000").
std::vector<int> parameters(std::string_view params) {
    std::vector<int> out;
    size_t at = 0;
    // The test is <= so that an empty last field still counts: "2;" gives 2 and 0, and an empty
    // string gives a single 0.
    while (at <= params.size()) {
        size_t semi = params.find(';', at);
        std::string_view p = params.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at);
        int v = 0;
        // Digits are dropped once the value reaches 1000000, so it stays below 10000000 and cannot
        // overflow: "12345678" gives 1234567.
        for (char c : p) v = (c >= '0' && c <= '9' && v < 1000000) ? v * 10 + (c - '0') : v;
        out.push_back(v);
        if (semi == std::string_view::npos) break;
        at = semi + 1;
    }
    return out;
}

// The parameters of the first sequence "ESC [ prefix ... final" whose parameters are digits and ';'.
bool findSequence(std::string_view reply, std::string_view prefix, char final, std::vector<int>& out) {
    std::string intro = "\033[" + std::string(prefix);
    // Replies share a prefix, so a candidate with another final letter is passed over: looking for
    // 'c' in "ESC[?2;0;1000;1000S ESC[?62;4c" skips the first and returns 62 and 4.
    for (size_t at = reply.find(intro); at != std::string_view::npos; at = reply.find(intro, at + 1)) {
        size_t p = at + intro.size();
        size_t e = p;
        while (e < reply.size() && ((reply[e] >= '0' && reply[e] <= '9') || reply[e] == ';')) ++e;
        // A sequence cut off at the end of the reply does not match; it is found once more bytes
        // have arrived.
        if (e < reply.size() && reply[e] == final) {
            out = parameters(reply.substr(p, e - p));
            return true;
        }
    }
    return false;
}

}  // namespace

TerminalGraphics parseGraphicsReply(std::string_view reply, bool& complete) {
    TerminalGraphics t;
    complete = false;
    bool kitty = false;
    size_t apc = reply.find("\033_G");
    if (apc != std::string_view::npos) {
        size_t end = reply.find("\033\\", apc);
        std::string_view body = reply.substr(apc + 3, end == std::string_view::npos ? std::string_view::npos : end - apc - 3);
        size_t semi = body.find(';');
        kitty = semi != std::string_view::npos && body.substr(semi + 1).substr(0, 2) == "OK";
    }
    std::vector<int> p;
    bool sixel = false;
    if (findSequence(reply, "?", 'c', p)) {
        complete = true;
        // The search starts at 1 because the first parameter is the terminal's class, not a
        // feature.
        for (size_t i = 1; i < p.size(); ++i) sixel |= p[i] == 4;
    }
    // XTSMGRAPHICS: item 2 (sixel geometry), status 0 (success), width, height.
    if (findSequence(reply, "?", 'S', p) && p.size() >= 4 && p[0] == 2 && p[1] == 0) {
        t.maxWidth = p[2];
        t.maxHeight = p[3];
    }
    // XTWINOPS: 6, cell height, cell width.
    if (findSequence(reply, "6;", 't', p) && p.size() >= 2) {
        // The "6;" is consumed as prefix, so "ESC[6;20;10t" leaves 20 as height and 10 as width.
        t.cellHeight = p[0];
        t.cellWidth = p[1];
    }
    // Kitty wins when both protocols are reported, and its limit replaces the sixel one read
    // above.
    if (kitty) {
        t.protocol = GraphicsProtocol::KITTY;
        t.maxWidth = t.maxHeight = KITTY_MAX_SIZE;
    } else if (sixel) {
        t.protocol = GraphicsProtocol::SIXEL;
    } else {
        t.maxWidth = t.maxHeight = 0;
    }
    return t;
}

TerminalGraphics probeGraphics(int inFd, int outFd) {
    const char* tmux = std::getenv("TMUX");
    const char* sty = std::getenv("STY");
    if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return TerminalGraphics();
    struct termios saved;
    if (tcgetattr(inFd, &saved) != 0) return TerminalGraphics();
    struct termios raw = saved;
    // Without ICANON the reply can be read though no newline ends it; without ECHO it does not
    // appear on the screen.
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(inFd, TCSANOW, &raw) != 0) return TerminalGraphics();
    TerminalGraphics result;
    if (writeFd(outFd, GRAPHICS_QUERY, std::strlen(GRAPHICS_QUERY))) {
        std::string reply;
        // One deadline covers the whole reply, so bytes that trickle in do not extend the wait.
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
            // The whole text is parsed again each time, as a sequence may be split between two
            // reads. On a timeout the last result stands.
            result = parseGraphicsReply(reply, complete);
        }
    }
    tcsetattr(inFd, TCSANOW, &saved);
    return result;
}

bool placePicture(const console::Picture& picture, const TerminalGraphics& terminal, int windowWidth,
                  int windowHeight, int cols, int rows, Placement& place) {
    // One row is not enough, because the last row is kept free.
    if (picture.width <= 0 || picture.height <= 0 || cols <= 0 || rows <= 1) return false;
    int cellW = windowWidth > 0 ? windowWidth / cols : terminal.cellWidth;
    int cellH = windowHeight > 0 ? windowHeight / rows : terminal.cellHeight;
    if (cellW <= 0 || cellH <= 0) return false;
    int roomW = cellW * cols, roomH = cellH * (rows - 1);
    if (terminal.maxWidth > 0) roomW = std::min(roomW, terminal.maxWidth);
    if (terminal.maxHeight > 0) roomH = std::min(roomH, terminal.maxHeight);
    double aspect = picture.width / (picture.height * (picture.pixelAspect > 0 ? picture.pixelAspect : 1.0));
    // Width is tried first, then height if that is too tall. With 800 x 480 pixels, 80 x 24 cells
    // and a 640 x 480 picture of square pixels, the room is 800 x 460; 800 x 600 does not fit, so
    // the image becomes 613 x 460, at column 9 with padLeft 3.
    int w = roomW, h = int(std::lround(w / aspect));
    if (h > roomH) {
        h = roomH;
        w = std::min(roomW, int(std::lround(h * aspect)));
    }
    if (w < 1 || h < 1) return false;
    int x = (cellW * cols - w) / 2, y = (cellH * (rows - 1) - h) / 2;
    place.width = w;
    place.height = h;
    place.col = x / cellW;
    place.row = y / cellH;
    // Inside the first cell the image is moved by blank pixels, as long as the whole stays within what
    // the terminal takes.
    place.padLeft = x % cellW;
    place.padTop = y % cellH;
    // The size was already held to the limits, so the difference is never negative.
    if (terminal.maxWidth > 0) place.padLeft = std::min(place.padLeft, terminal.maxWidth - w);
    if (terminal.maxHeight > 0) place.padTop = std::min(place.padTop, terminal.maxHeight - h);
    return true;
}

std::string pictureBytes(const TerminalGraphics& terminal, const console::Picture& picture, int windowWidth,
                         int windowHeight, int cols, int rows) {
    Placement place;
    if (terminal.protocol == GraphicsProtocol::NONE ||
        !placePicture(picture, terminal, windowWidth, windowHeight, cols, rows, place))
        return std::string();
    // Terminal positions count from 1, row first: row 0, column 9 becomes "ESC[1;10H".
    std::string out = "\033[" + std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
    std::vector<uint8_t> grey = scaledGrey(picture, place.width, place.height);
    switch (terminal.protocol) {
        case GraphicsProtocol::KITTY: {
            std::vector<uint8_t> png = greyPng(grey, place.width, place.height);
            // An encoder failure drops the cursor move too, so the caller gets an entirely empty
            // string.
            if (png.empty()) return std::string();
            return out + kittyStream(png, 0, 0, place.padLeft, place.padTop);
        }
        case GraphicsProtocol::SIXEL: {
            std::string sixel = sixelStream(grey, place.width, place.height, place.padLeft, place.padTop);
            if (sixel.empty()) return std::string();
            return out + sixel;
        }
        case GraphicsProtocol::NONE: break;
    }
    return std::string();
}

}  // namespace platform
