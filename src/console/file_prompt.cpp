// The standard file-name prompt (CM): every load and save asks its file name, and block, here.
#include <string>

#include "console/pick_list.h"
#include "console/prompt.h"
#include "console/screen.h"

namespace console {

PString<72> rememberedFileName;
PString<3> rememberedFileType;
sheet::CellRef rememberedBlock[2];
bool blockRemembered = false;

namespace {
const char* const NO_NAME = "???";
}

bool askFileName(std::string_view verb, std::string_view blockWord, char typeLetter) {
    std::string_view ext = fileTypeForLetter(typeLetter);
    if (!ext.empty() && rememberedFileType == ext) setFieldText(1, rememberedFileName.view());
    else setFieldText(1, NO_NAME);

    std::string templ(verb);
    templ += " .";
    templ += ext;
    templ += " file: \"F";
    templ += typeLetter;
    if (!blockWord.empty()) {
        templ += ", ";
        templ += blockWord;
        templ += " block \"c1\"c2";
        presetBlock(blockRemembered, 2, rememberedBlock[0], rememberedBlock[1]);
    }

    for (;;) {
        if (!runPrompt(templ)) return false;
        if (fieldText[1] == std::string_view(NO_NAME)) {
            beep();
            continue;
        }
        break;
    }
    if (!blockWord.empty()) {
        orderCorners(2, 3);
        rememberedBlock[0] = fieldRef[2];
        rememberedBlock[1] = fieldRef[3];
        blockRemembered = true;
    }
    rememberedFileName = fieldText[1];
    rememberedFileType = ext;
    return true;
}

void forgetFileType() { rememberedFileType.clear(); }

}  // namespace console
