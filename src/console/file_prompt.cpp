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

// A name typed with the extension the file gets anyway ("demo.wrk", "DEMO.Wrk") is taken without it, so
// that it is not added twice. A bare ".wrk" after a directory stays as typed.
std::string_view withoutOwnExtension(std::string_view name, std::string_view ext) {
    if (ext.empty() || name.size() <= ext.size() + 1) return name;
    std::string_view tail = name.substr(name.size() - ext.size() - 1);
    if (tail[0] != '.') return name;
    for (size_t i = 0; i < ext.size(); ++i) {
        char c = tail[i + 1];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != ext[i]) return name;
    }
    char before = name[name.size() - ext.size() - 2];
    if (before == '/' || before == '\\' || before == ':') return name;
    return name.substr(0, name.size() - ext.size() - 1);
}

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
    answer.name = withoutOwnExtension(fields.text[1].view(), ext);
    if (!blockWord.empty()) {
        orderCorners(fields, 2, 3);
        remembered.rememberedBlock[0] = fields.ref[2];
        remembered.rememberedBlock[1] = fields.ref[3];
        remembered.blockRemembered = true;
        answer.first = fields.ref[2];
        answer.last = fields.ref[3];
    }
    remembered.rememberedFileName = answer.name;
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
