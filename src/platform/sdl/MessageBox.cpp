// Message boxes over SDL, or log lines when boxes are off.
#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/Log.h"

namespace platform
{

namespace
{
// When set through SetMessageBoxesToLog, every message box becomes a log line instead.
bool gToLog = false;

// True when ORVELLE_NO_MESSAGEBOX is set to any value, or when SDL uses the offscreen or dummy
// video driver.
bool Headless()
{
    if (std::getenv("ORVELLE_NO_MESSAGEBOX")) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

std::string WrapForBox(const std::string& text, size_t width)
{
    // A width of zero turns wrapping off.
    if (width == 0) return text;
    std::string out;
    size_t lineStart = 0;
    while (lineStart <= text.size())
    {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = text.size();
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        while (line.size() > width)
        {
            // Breaks at the last space at or before width, e.g. width 5 turns "ab cdefgh" into
            // "ab", "cdefg", "h"; a space at index 0 is never used.
            size_t cut = line.rfind(' ', width);
            const bool atSpace = cut != std::string_view::npos && cut > 0;
            if (!atSpace)
            {
                // Not inside a character's bytes.
                cut = width;
                while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            }
            out.append(line.substr(0, cut));
            out.push_back('\n');
            // A break at a space drops that space; a hard break keeps every byte.
            line.remove_prefix(atSpace ? cut + 1 : cut);
        }
        out.append(line);
        // Stopping here lets a trailing newline yield its empty last line without adding another
        // newline.
        if (lineEnd == text.size()) break;
        out.push_back('\n');
        lineStart = lineEnd + 1;
    }
    return out;
}

void SetMessageBoxesToLog(bool toLog)
{
    gToLog = toLog;
}

void ShowMessageBox(const std::string& title, const std::string& text, TMessageBoxKind kind)
{
    const uint32_t flags = kind == TMessageBoxKind::kError     ? SDL_MESSAGEBOX_ERROR
                           : kind == TMessageBoxKind::kWarning ? SDL_MESSAGEBOX_WARNING
                                                               : SDL_MESSAGEBOX_INFORMATION;
    // A failed SDL box (nonzero return) also falls back to the log, which gets the unwrapped text.
    if (gToLog || Headless() ||
        SDL_ShowSimpleMessageBox(flags, title.c_str(), WrapForBox(text).c_str(), nullptr) != 0)
        LogPrintf("MessageBox: %s: %s", title.c_str(), text.c_str());
}

}  // namespace platform
