// Table commands (DB): the TABLES menu's commands, their prompts and messages.
#pragma once

namespace tables {

// TABLES create: asks for the file name and the dimensions and writes the new, empty table file, whose
// header carries the worksheet's default number format.
void createTable();

}  // namespace tables
