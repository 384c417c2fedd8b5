/*
 * Formats the events of a visit as lines on an output stream. The event methods build their text
 * and pass it to Line, which stamps, remembers and flushes it, while Block adds unstamped,
 * indented text beneath. The stream is held by reference, so it must outlive the transcript.
 */
#include "runner/transcript.h"

#include <cstdio>

#include "platform/engine/time.h"
#include "platform/ui/format.h"

namespace Expo::Runner {

namespace {
constexpr std::string_view kIndent = "             ";  // Under the text after the stamp.
}

Transcript::Transcript(std::ostream& out) : Transcript(out, [] { return Platform::Time::unscaledTime(); }) {}

Transcript::Transcript(std::ostream& out, TimeSource now) : m_out(out), m_now(std::move(now)) {}

void Transcript::Line(std::string_view text) {
    char stamp[32];
    // 14.02 is padded to nine columns, so the stamp takes 12 characters. An empty time source
    // stamps 0.00.
    std::snprintf(stamp, sizeof stamp, "[%9.2f] ", m_now ? m_now() : 0.0);
    m_last = std::string(text);
    m_out << stamp << text << '\n' << std::flush;
}

void Transcript::Block(std::string_view text) {
    std::size_t start = 0;
    // Stepping to end + 1 skips the newline: "a\nb" gives pieces at 0 and 2. A trailing newline
    // adds no blank line, and empty text writes nothing.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        m_out << kIndent << text.substr(start, end - start) << '\n';
        start = end + 1;
    }
    m_out << std::flush;
}

void Transcript::SceneLoaded(std::string_view name, bool additive) {
    Line(std::string(additive ? "scene added " : "scene ") + Platform::UI::Quote(name));
}

void Transcript::SceneUnloaded(std::string_view name) {
    Line("scene removed " + Platform::UI::Quote(name));
}

void Transcript::PopupShown(std::string_view title, std::string_view message) {
    Line("popup " + Platform::UI::Quote(title) + ": " + Platform::UI::Quote(message));
}

void Transcript::PopupClosed(std::string_view title) {
    Line("popup closed " + Platform::UI::Quote(title));
}

void Transcript::StepStarted(int line, std::string_view step) {
    Line("line " + std::to_string(line) + ": " + std::string(step));
}

void Transcript::Dump(int line, std::string_view visibleUi) {
    Line("dump (line " + std::to_string(line) + ")");
    Block(visibleUi.empty() ? std::string_view("(nothing visible)") : visibleUi);
}

void Transcript::StepFailed(int line, std::string_view step, std::string_view reason,
                            std::string_view visibleUi) {
    Line("FAILED line " + std::to_string(line) + ": " + std::string(step) + ": " + std::string(reason));
    // Written without Line, so lastLine() still returns the FAILED line.
    m_out << kIndent << "visible UI:\n";
    Block(visibleUi.empty() ? std::string_view("(nothing visible)") : visibleUi);
}

void Transcript::Finished(std::string_view outcome) {
    Line(std::string("end: ") + std::string(outcome));
}

}  // namespace Expo::Runner
