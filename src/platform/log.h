// Log with three levels (information, warning, error) as plain lines.
// NOTE: never pass a token, password, one-time password or push token here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Expo::Platform {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view line);     // Writes one information line.
void Warning(std::string_view line);  // Writes one warning line.
void Error(std::string_view line);    // Writes one error line.

// Lowest level that reaches standard error ("info", "warning", "error", "off").
void SetConsoleLevel(std::string_view level);
}  // namespace Log

// Collects every line logged while it lives; tests read it to check what was
// (or was not) written. Lines may come from any thread (decoders, readers).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;                 // All lines so far, in order (a copy).
    bool Contains(std::string_view fragment) const;  // Any line holds the fragment.
    std::string Joined() const;                      // All lines, newline-separated.
    void Clear();

    void Append(LogLevel level, std::string text);  // Called by the log, under its lock.

private:
    std::vector<Line> m_lines;
};

}  // namespace Expo::Platform
