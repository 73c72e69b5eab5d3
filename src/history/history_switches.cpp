// The switches column of a history snapshot, written and read as words.
#include "history/history_switches.h"

#include "history/history_error.h"

// The words are added in the fixed order, one space apart, so Rovozivu with Cool and PeOut gives
// "Rovozivu cool pe-out", which SwitchesFromText reads back.
std::string SwitchesText(const StepSwitches& sw) {
    std::string t = sw.Rovozivu ? "Rovozivu" : "Zazidovovi";
    if (sw.Cool) t += " cool";
    if (sw.Blockade) t += " blockade";
    if (sw.PeOut) t += " pe-out";
    if (sw.Pes1Out) t += " pes1-out";
    if (sw.Pes2Out) t += " pes2-out";
    return t;
}

StepSwitches SwitchesFromText(const std::string& text) {
    StepSwitches sw;
    std::string rest;
    // rfind at position 0 tests for a prefix; the substr offsets 8 and 10 are the mode words'
    // lengths, so rest is empty or starts with a space.
    if (text.rfind("Rovozivu", 0) == 0) {
        sw.Rovozivu = true;
        rest = text.substr(8);
    } else if (text.rfind("Zazidovovi", 0) == 0) {
        rest = text.substr(10);
    } else {
        throw HistoryError("The switches " + EscapedText(text) + " do not start with a mode");
    }
    // The switches in their written order, each at most once.
    const struct {
        const char* word;
        bool StepSwitches::*flag;
    } words[] = {{" cool", &StepSwitches::Cool},
                 {" blockade", &StepSwitches::Blockade},
                 {" pe-out", &StepSwitches::PeOut},
                 {" pes1-out", &StepSwitches::Pes1Out},
                 {" pes2-out", &StepSwitches::Pes2Out}};
    std::string::size_type pos = 0;
    // Each word is tried once, only at the current position, so a repeated or reordered word stays
    // unread: " blockade cool" takes " blockade", stops at 9 of 14 and throws. The following-space
    // check rejects " coolx".
    for (const auto& w : words) {
        const std::string word = w.word;
        if (rest.compare(pos, word.size(), word) == 0 &&
            (pos + word.size() == rest.size() || rest[pos + word.size()] == ' ')) {
            sw.*w.flag = true;
            pos += word.size();
        }
    }
    if (pos != rest.size())
        throw HistoryError("The switches " + EscapedText(text) + " are not one of the written forms");
    return sw;
}

// Every byte from 0x80 up becomes \xHH from its high and low nibble, e.g. 0xC3 gives \xc3, so the
// output is pure ASCII.
std::string EscapedText(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out + "\"";
}

// Quotes and backslashes pass unescaped here; only bytes below 0x20 or from 0x7f up send the whole
// text through EscapedText.
std::string ShownText(const std::string& text) {
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) >= 0x7f) return EscapedText(text);
    return text;
}
