// Simple message boxes. Headless runs and tests turn them into log lines.
#pragma once

#include <cstdint>
#include <string>

namespace platform
{

// The icon a box shows.
enum class TMessageBoxKind : uint8_t
{
    kInformation,
    kWarning,
    kError,
};

// Shows a modal box with an OK button, or logs "MessageBox: title: text"
// when boxes are switched off or the window system cannot show one.
void ShowMessageBox(const std::string& title, const std::string& text,
                    TMessageBoxKind kind = TMessageBoxKind::kInformation);
// The text as a box shows it: the display library's box does not wrap, so
// lines longer than width are broken at spaces (a word longer than a line,
// such as a long path, is cut at the width).
std::string WrapForBox(const std::string& text, size_t width = 72);
// Switches boxes off (true) or on; off also when ORVELLE_NO_MESSAGEBOX is set.
void SetMessageBoxesToLog(bool toLog);

}  // namespace platform
