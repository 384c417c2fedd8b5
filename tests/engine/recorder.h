// Test helpers: a component that records its callbacks into a shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace EngineTest {

using Journal = std::vector<std::string>;

// Holds the journal by reference, so the journal must outlive the component, including the
// callbacks during engine teardown. Several recorders can share one journal, which then shows
// their relative order.
class Recorder : public Expo::Platform::Component {
public:
    Recorder(Journal& journal, std::string label) : m_journal(journal), m_label(std::move(label)) {}

    // Gives lines such as "a:Update". The label comes first so that Only can pick out one recorder
    // by prefix.
    void Note(const std::string& what) { m_journal.push_back(m_label + ":" + what); }

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool focus) override { Note(focus ? "Focus" : "Unfocus"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    Journal& m_journal;
    std::string m_label;
};

// Entries of the journal that start with prefix, in order.
inline Journal Only(const Journal& journal, const std::string& prefix) {
    Journal out;
    for (const auto& line : journal) {
        // Searching backwards from position 0 can match only at the start, so "c:S" accepts
        // "c:Start" but not "abc:Start".
        if (line.rfind(prefix, 0) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

}  // namespace EngineTest
