// Visitor scripts: a plain text of steps, one per line, that drive the client the
// way a person would. The whole text is parsed before anything runs, so a typo on
// the last line is reported before the first tap.
//
//   # a comment; blank lines are ignored
//   tap LoginButton                      tap a button, toggle or list entry
//   tap "Content/EventItem#2"            the second match of a name or path
//   type Phone "01711000000"             type into an input (changes, then end of edit)
//   set RememberMe on                    set a toggle (on or off)
//   wait 2s                              let time pass (s or ms)
//   wait scene "Auth Scene" within 30s   wait for a loaded scene
//   wait visible OtpPanel                wait for an element to be visible
//   wait text "Welcome"                  wait for a visible label holding this text
//   wait popup "Login Failed."           wait for a popup (any popup without a title)
//   press OK                             press a button of the open popup by label
//   back                                 press the device's back key
//   code Otp "+8801711000000"            type the newest one-time code sent to a contact
//   dump                                 print the visible UI
//   screenshot "lobby.png"               save a picture of the screen (PNG)
//   quit                                 end the visit
//   joystick, drag camera, wait room|inside|near: the world's steps (runner/world_steps.h)
//   voice transmit|mute on|off, wait voice NAME: voice (runner/voice_steps.h)
//
// Words are separated by blanks; a value with blanks is written in double quotes
// ("\"" and "\\" inside). A '#' that starts a word starts a comment. Every step that
// waits or looks for an element accepts "within DURATION" as its time limit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Expo::Runner {

enum class StepKind {
    Tap,          // target
    Type,         // target, text
    SetToggle,    // target, on
    Sleep,        // seconds
    WaitScene,    // text = scene name
    WaitVisible,  // target
    WaitText,     // text
    WaitPopup,    // text = title (empty: any popup)
    PressPopup,   // text = button label (empty: the popup's first button)
    Back,         //
    Code,         // target, text = contact
    Dump,         //
    Quit,         //
    // The shared world's steps (runner/world_steps.h).
    Joystick,    // x, y = direction; seconds = how long
    DragCamera,  // x, y = pixels
    WaitRoom,    // count = players
    WaitInside,  // text = trigger name or tag
    WaitNear,    // text = object name; x = metres
    WaitPlayer,  // text = the name on another player's plate
    Screenshot,  // text = file
    PickFile,    // text = the picture file the next gallery pick or file dialog answers with
    // Voice (runner/voice_steps.h).
    VoiceTransmit,  // target = the transmit toggle, on
    VoiceMute,      // target = the mute toggle, on
    WaitVoice,      // text = the name of the player heard
    // Visitors meeting (runner/world_steps.h).
    WaitRequest,  // text = the requester's name (empty: any request)
    WaitMessage,  // text = held by the conversation shown in the chat window
    WaitChat,     // text = the name on the plate of another player whose chat button is offered
};

std::string_view ToString(StepKind kind);  // The step's keyword as written ("wait scene", "tap").

// An element named by its object name or a path of names, and which match to take.
struct Target {
    std::string path;  // "LoginButton" or "AuthPanel/LoginButton".
    int index = 1;     // 1-based among the matches (visible ones first).

    std::string ToString() const;  // As written in a script: "Item#2".
};

struct Step {
    StepKind kind = StepKind::Dump;
    int line = 0;         // 1-based line in the script.
    std::string source;   // The line as written, without surrounding blanks.
    Target target;        // Tap, Type, SetToggle, WaitVisible, Code.
    std::string text;     // Type: text; WaitScene: scene; WaitText: text; WaitPopup: title;
                          // PressPopup: label; Code: contact; Screenshot: file.
    bool on = false;      // SetToggle.
    double seconds = 0;   // Sleep: how long.
    double limit = 0;     // Waiting steps: the time limit in seconds.
    double x = 0, y = 0;  // World steps: a direction, a drag or a distance.
    int count = 0;        // WaitRoom: players.
};

struct ScriptError {
    int line = 0;
    std::string message;

    std::string ToString() const;  // "line 3: unknown step \"tapp\"".
};

struct Script {
    std::vector<Step> steps;
    std::vector<ScriptError> errors;  // Every syntax error, in line order; the script runs only without.

    bool ok() const { return errors.empty(); }
};

// Time limit of a waiting step without "within".
inline constexpr double kDefaultStepLimitSeconds = 10.0;
// The longest duration a script may write (a wait or a "within"): a day.
inline constexpr double kMaxStepSeconds = 24 * 60 * 60;

Script ParseScript(std::string_view text);  // Parses every line; collects all errors.

}  // namespace Expo::Runner
