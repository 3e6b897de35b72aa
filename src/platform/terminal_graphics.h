// Which pixel graphics the terminal shows, asked once at start-up, where a picture goes in the window,
// and the bytes that show it.
#pragma once
#include <string>
#include <string_view>

#include "backend/picture.h"

namespace platform {

enum class GraphicsProtocol { NONE, SIXEL, KITTY };

// What the terminal told: its protocol, the largest image it takes (XTSMGRAPHICS; kitty's own limit)
// and the size of its character cells in pixels. 0 where it said nothing.
struct TerminalGraphics {
    GraphicsProtocol protocol = GraphicsProtocol::NONE;
    int maxWidth = 0, maxHeight = 0;
    int cellWidth = 0, cellHeight = 0;
};

// The largest image kitty takes, in each direction.
constexpr int KITTY_MAX_SIZE = 10000;

// The query the terminal answers: the kitty graphics query, the largest sixel image (XTSMGRAPHICS), the
// cell size (XTWINOPS 16), then the primary device attributes request, which every terminal answers, so
// the reply always ends.
extern const char GRAPHICS_QUERY[];

// What the replies say: KITTY when the graphics query was answered OK, else SIXEL when the device
// attributes include 4, else NONE; with the sizes that were answered. complete tells whether the device
// attributes reply has been seen.
TerminalGraphics parseGraphicsReply(std::string_view reply, bool& complete);

// Asks the terminal on the given descriptors (the terminal in its own mode, before curses starts; the
// mode is set and put back here). NONE inside tmux or screen, which pass neither protocol, and when the
// terminal does not answer within a short time.
TerminalGraphics probeGraphics(int inFd, int outFd);

// Where a picture goes: an image of width x height pixels whose top left is padLeft, padTop pixels into
// the cell at row, col (0-based). The image is the picture scaled to the shape of the screen it was made
// for (its pixel aspect), as large as the window allows with its last text row kept free (an image that
// reaches it would scroll the screen), never larger than the terminal takes, and centred.
struct Placement {
    int width = 0, height = 0;
    int row = 0, col = 0;
    int padLeft = 0, padTop = 0;
};
// False when there is no room or the window's size is unknown. The window is windowWidth x windowHeight
// pixels (0: unknown, then cells x the terminal's cell size) of cols x rows cells.
bool placePicture(const console::Picture& picture, const TerminalGraphics& terminal, int windowWidth,
                  int windowHeight, int cols, int rows, Placement& place);

// The bytes that show the picture where placePicture puts it; empty when the protocol cannot show it
// there, and the braille cells must stand in.
std::string pictureBytes(const TerminalGraphics& terminal, const console::Picture& picture, int windowWidth,
                         int windowHeight, int cols, int rows);

}  // namespace platform
