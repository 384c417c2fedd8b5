// What the visitor sees, as plain lines on an output stream: scene changes, popups
// and their dismissal, UI dumps, failed steps and the end of the visit. Each line
// starts with the engine time in seconds, so a fast-forwarded visit still reads in
// the app's own time. Lines are flushed as they are written.
//
//   [   14.02] scene "App Version Check Scene"
//   [   14.80] popup "Update Available": "Please update the app."
//   [   16.00] popup closed "Update Available"
//   [   20.00] dump (line 7)
//                View AuthPanel [Visible]
//   [   31.00] FAILED line 9: wait text "Welcome": not seen within 10s
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace Expo::Runner {

class Transcript {
public:
    using TimeSource = std::function<double()>;

    explicit Transcript(std::ostream& out);         // Stamps lines with the engine's time.
    Transcript(std::ostream& out, TimeSource now);  // Stamps lines with now().

    void SceneLoaded(std::string_view name, bool additive);             // A scene finished loading.
    void SceneUnloaded(std::string_view name);                          // An additive scene was unloaded.
    void PopupShown(std::string_view title, std::string_view message);  // A popup appeared.
    void PopupClosed(std::string_view title);                           // It went away.
    void Dump(int line, std::string_view visibleUi);                    // A dump step's output.
    void StepStarted(int line, std::string_view step);                  // "line 3: tap SignInButton".
    void StepFailed(int line, std::string_view step, std::string_view reason,
                    std::string_view visibleUi);  // A step failed; the UI as it was then.
    void Finished(std::string_view outcome);      // The last line of a visit.
    void Line(std::string_view text);             // Any other stamped line.

    const std::string& lastLine() const { return m_last; }  // The latest stamped line, without its stamp.

private:
    void Block(std::string_view text);  // Writes text indented under the previous line.

    std::ostream& m_out;
    TimeSource m_now;
    std::string m_last;
};

}  // namespace Expo::Runner
