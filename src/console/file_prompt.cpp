// The standard file-name prompt (CM): every load and save asks its file name, and block, here.
#include <string>

#include "console/pick_list.h"
#include "console/prompt.h"
#include "console/screen.h"

namespace console {

namespace {

const char* const NO_NAME = "???";

// The remembered name, type and block outlive the main loop's turns; only the type is forgotten there.
FilePromptState remembered;

}  // namespace

const FilePromptState& filePrompt() { return remembered; }

std::optional<FileAnswer> askFileName(std::string_view verb, std::string_view blockWord, char typeLetter) {
    std::string_view ext = fileTypeForLetter(typeLetter);
    PromptFields fields;
    bool sameType = !ext.empty() && remembered.rememberedFileType == ext;
    setFieldText(fields, 1, sameType ? remembered.rememberedFileName.view() : std::string_view(NO_NAME));

    std::string templ(verb);
    templ += " .";
    templ += ext;
    templ += " file: \"F";
    templ += typeLetter;
    if (!blockWord.empty()) {
        templ += ", ";
        templ += blockWord;
        templ += " block \"c1\"c2";
        presetBlock(fields, remembered.blockRemembered, 2, remembered.rememberedBlock[0],
                    remembered.rememberedBlock[1]);
    }

    for (;;) {
        if (!runPrompt(templ, fields)) return std::nullopt;
        if (fields.text[1] == std::string_view(NO_NAME)) {
            beep();
            continue;
        }
        break;
    }
    FileAnswer answer;
    answer.name = fields.text[1];
    if (!blockWord.empty()) {
        orderCorners(fields, 2, 3);
        remembered.rememberedBlock[0] = fields.ref[2];
        remembered.rememberedBlock[1] = fields.ref[3];
        remembered.blockRemembered = true;
        answer.first = fields.ref[2];
        answer.last = fields.ref[3];
    }
    remembered.rememberedFileName = fields.text[1];
    remembered.rememberedFileType = ext;
    return answer;
}

void rememberFileName(std::string_view name, char typeLetter) {
    remembered.rememberedFileName = name;
    remembered.rememberedFileType = fileTypeForLetter(typeLetter);
}

void forgetFileType() { remembered.rememberedFileType.clear(); }

void resetFilePrompt() { remembered.reset(); }

}  // namespace console
