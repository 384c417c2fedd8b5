// The exhibitor directory: one entry per exhibitor, in answer order, filtered at
// every keystroke by a case-insensitive prefix of the whole company name.
//
// Every build inserts the lower-cased names into the prefix tree (which keeps the
// names of earlier builds too). A keystroke asks the tree for the matching
// insertions of the current build and only flips the entries whose visibility
// changes, so a selective query costs its matches, not the whole directory. An
// entry is hidden through its opacity group (transparent, no taps, left out of
// the visible UI) rather than deactivated, which would run every component's
// lifecycle and make the first keystrokes over a large exhibition take tens of
// milliseconds; and the groups of one build share a table of shown flags, so a
// flip is one byte in that table rather than a visit to the entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lobby/ExhibitorResponse.h"
#include "platform/engine.h"
#include "platform/prefix_tree.h"
#include "platform/ui.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

class SearchInstantiation : public Expo::Platform::Component {
public:
    Expo::Platform::Ref<Expo::Platform::UI::InputField> newSearchField;
    Expo::Platform::Template objTemplate;
    Expo::Platform::Ref<Expo::Platform::GameObject> resultItemParent;
    Expo::Platform::PrefixTree _trie;
    std::vector<Events::ExhibitorResponseData> allExhibitors;
    std::vector<std::string> exibitorList;

    void AssignedList();                                   // Rebuilds every entry from allExhibitors.
    void OnSearchKeyChanged(const std::string& newValue);  // Shows exactly the matching entries.
    void ClearAllResult();                                 // Removes every entry.

    // Entry positions shown for a query, ascending (every position for an empty query).
    std::vector<std::uint32_t> MatchingEntries(const std::string& query) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetShown(std::uint32_t index, bool shown);

public:
    bool IsShown(std::uint32_t position) const;  // The entry at this position is shown.

    // Each entry's opacity group, by position; it lives and dies with its entry.
    std::vector<Expo::Platform::Ref<Expo::Platform::UI::CanvasGroup>> m_entries;
    std::shared_ptr<Expo::Platform::UI::GroupTable> m_table;  // the groups' shown flags, by position
    std::uint32_t m_firstWord = 0;                            // the tree's index of this build's first name
    std::vector<std::uint32_t> m_shown;  // positions shown now, ascending; all of them after a build
    bool m_allShown = true;
    Expo::Platform::Subscription m_field;
    Expo::Platform::Subscription m_clear;
};

}  // namespace Zelvo::Project::Scripts::Menu_Scene
