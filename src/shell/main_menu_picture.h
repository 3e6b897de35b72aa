// The main-menu picture (LO): logo, release, rule and the three boxes; the TABLES picture.
#pragma once

namespace shell {

void drawMainMenuPicture();
void drawTablesPicture();

}  // namespace shell
