/*
 * Delivers each logged line twice: first as a copy appended to every registered LogCapture, then
 * as formatted output on one shared standard-error logger. The public level functions all pass
 * through Write, and the console level filters only the second delivery, so captures also receive
 * lines the console hides. A capture registers itself when constructed and leaves when destroyed,
 * under the same lock that guards its lines.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace Expo::Platform {
namespace {

// Guards the captures and their lines: lines may be written from any thread.
std::mutex& CaptureLock() {
    static std::mutex lock;
    return lock;
}

// Holds non-owning pointers; callers must hold CaptureLock while they use the list.
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> captures;
    return captures;
}

// Built once on first use, because spdlog refuses to register a second logger under the same name.
spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("expo");
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::warn);
        return l;
    }();
    return *logger;
}

void Write(LogLevel level, std::string_view line) {
    {
        // The inner scope releases the lock before the console write, so slow output does not
        // block other threads' captures.
        std::lock_guard hold(CaptureLock());
        for (LogCapture* capture : Captures()) {
            capture->Append(level, std::string(line));
        }
    }
    switch (level) {
        case LogLevel::Info:
            // The line is passed as an argument, not as the format, so braces in it are printed as
            // they are.
            Console().info("{}", line);
            break;
        case LogLevel::Warning:
            Console().warn("{}", line);
            break;
        case LogLevel::Error:
            Console().error("{}", line);
            break;
    }
}

}  // namespace

namespace Log {
void Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void SetConsoleLevel(std::string_view level) {
    if (level == "info") {
        Console().set_level(spdlog::level::info);
    } else if (level == "warning") {
        Console().set_level(spdlog::level::warn);
    } else if (level == "error") {
        Console().set_level(spdlog::level::err);
    } else {
        // Any other text lands here, so "Warning" with a capital silences the console just as
        // "off" does.
        Console().set_level(spdlog::level::off);
    }
}
}  // namespace Log

LogCapture::LogCapture() {
    std::lock_guard hold(CaptureLock());
    Captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard hold(CaptureLock());
    auto& all = Captures();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Takes no lock itself: Write already holds it, and locking a std::mutex twice on one thread would
// be undefined.
void LogCapture::Append(LogLevel level, std::string text) {
    m_lines.push_back({level, std::move(text)});
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard hold(CaptureLock());
    return m_lines;
}

void LogCapture::Clear() {
    std::lock_guard hold(CaptureLock());
    m_lines.clear();
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard hold(CaptureLock());
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
}

std::string LogCapture::Joined() const {
    std::lock_guard hold(CaptureLock());
    std::string out;
    for (const auto& l : m_lines) {
        out += l.text;
        out += '\n';
    }
    return out;
}

}  // namespace Expo::Platform
