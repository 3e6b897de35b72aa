// Which pixel graphics the terminal shows, asked once at start-up, and the bytes that show a picture.
#pragma once
#include <string>
#include <string_view>

#include "backend/picture.h"

namespace platform {

enum class GraphicsProtocol { NONE, SIXEL, KITTY };

// The query the terminal answers: the kitty graphics query, then the primary device attributes request,
// which every terminal answers, so the reply always ends.
extern const char GRAPHICS_QUERY[];

// What the replies say: KITTY when the graphics query was answered OK, else SIXEL when the device
// attributes include 4, else NONE. complete tells whether the device attributes reply has been seen.
GraphicsProtocol parseGraphicsReply(std::string_view reply, bool& complete);

// Asks the terminal on the given descriptors (the terminal in its own mode, before curses starts; the
// mode is set and put back here). NONE inside tmux or screen, which pass neither protocol, and when the
// terminal does not answer within a short time.
GraphicsProtocol probeGraphics(int inFd, int outFd);

// The bytes that show the picture from the top left of the terminal, largest whole scale that fits the
// terminal's pixel size; empty when the protocol cannot show it there (sixel larger than the terminal),
// and the braille cells must stand in.
std::string pictureBytes(GraphicsProtocol protocol, const console::Picture& picture, int pixelWidth,
                         int pixelHeight);

}  // namespace platform
