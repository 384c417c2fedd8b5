/*
 * Builds one directory entry per exhibitor and filters the entries by typed prefix. A build keeps
 * the name list, the entry list and the table of shown flags in step, so that position i means the
 * same exhibitor in all three and in the tree at m_firstWord + i. A keystroke turns the query into
 * ascending positions and compares them with those shown before, writing flags just where the two
 * differ. This works while m_shown and m_allShown describe the current flags, so clearing resets
 * them together with the entries.
 */
#include "lobby/SearchInstantiation.h"

#include <algorithm>

#include "lobby/ClearItems.h"
#include "lobby/ListContainers.h"
#include "lobby/ReferenceManagerMenu.h"
#include "lobby/SearchItem.h"

namespace Zelvo::Project::Scripts::Menu_Scene {

using namespace Expo::Platform;
using Events::ReferenceManagerMenu;

void SearchInstantiation::OnEnable() {
    if (UI::InputField* field = newSearchField.get()) {
        m_field =
            field->onValueChanged.Subscribe([this](const std::string& text) { OnSearchKeyChanged(text); });
    }
    if (ReferenceManagerMenu* hub = ReferenceManagerMenu::Instance()) {
        Events::ClearItems::Listen(hub->ExhibitorentsEventClearItems, m_clear, [this] { ClearAllResult(); });
    }
}

void SearchInstantiation::OnDisable() {
    m_field.Reset();
}

void SearchInstantiation::ClearAllResult() {
    Events::RemoveAllChildren(resultItemParent.get());
    m_entries.clear();
    m_table.reset();
    m_shown.clear();
    // While this is true m_shown is not read, so the empty list left above does not mean that
    // everything is hidden.
    m_allShown = true;
}

void SearchInstantiation::AssignedList() {
    exibitorList.clear();
    ClearAllResult();
    for (const Events::ExhibitorResponseData& e : allExhibitors) {
        exibitorList.push_back(e.company_name);
    }
    // Taken before the first insertion, because MatchingEntries subtracts it to get a position. If
    // the tree already holds 40 names, this build starts at 40 and a hit of 42 is position 2.
    m_firstWord = static_cast<std::uint32_t>(_trie.Size());
    m_entries.reserve(allExhibitors.size());
    m_table = std::make_shared<UI::GroupTable>(allExhibitors.size());
    for (std::size_t i = 0; i < allExhibitors.size(); ++i) {
        _trie.Insert(ToLowerUtf8(exibitorList[i]));
        SearchItem* item = Events::AddItem<SearchItem>(objTemplate, resultItemParent.get());
        if (item == nullptr) {
            // An empty reference keeps the later entries at their own positions; IsShown answers
            // false for it.
            m_entries.emplace_back();
            continue;
        }
        GameObject& entry = item->gameObject();
        entry.SetName(exibitorList[i]);
        item->exhibitorData = allExhibitors[i];
        UI::CanvasGroup* group = entry.GetComponent<UI::CanvasGroup>();
        if (group == nullptr) {
            group = &entry.AddComponent<UI::CanvasGroup>();
        }
        group->table = m_table;
        group->tableSlot = static_cast<std::uint32_t>(i);
        m_entries.emplace_back(group);
    }
    _trie.BuildIndex();  // here rather than in the first keystroke
}

std::vector<std::uint32_t> SearchInstantiation::MatchingEntries(const std::string& query) const {
    std::vector<std::uint32_t> out;
    if (query.empty()) {
        out.resize(m_entries.size());
        for (std::uint32_t i = 0; i < out.size(); ++i) {
            out[i] = i;
        }
        return out;
    }
    // Names of earlier builds stay in the tree; only this build's insertions name entries.
    const std::vector<std::uint32_t> words = _trie.IndicesWithPrefix(ToLowerUtf8(query));
    // The search needs the tree's indices in ascending order. With m_firstWord 40, the hits 3, 41
    // and 44 give positions 1 and 4.
    auto first = std::lower_bound(words.begin(), words.end(), m_firstWord);
    out.reserve(static_cast<std::size_t>(words.end() - first));
    for (auto it = first; it != words.end(); ++it) {
        const std::uint32_t position = *it - m_firstWord;
        if (position < m_entries.size()) {
            out.push_back(position);
        }
    }
    return out;
}

// The table is null between a clear and the next build. Callers take their indices from m_entries
// or from lists bounded by it, which are empty then, so the null table is not reached.
void SearchInstantiation::SetShown(std::uint32_t index, bool shown) {
    m_table->SetShown(index, shown);
}

bool SearchInstantiation::IsShown(std::uint32_t position) const {
    if (position >= m_entries.size() || !m_entries[position]) {
        return false;
    }
    return m_table->IsShown(position);
}

void SearchInstantiation::OnSearchKeyChanged(const std::string& newValue) {
    std::vector<std::uint32_t> next = MatchingEntries(newValue);
    const bool nextAll = newValue.empty();
    // An empty query lists every position, so repeating it here changes no flag.
    if (m_allShown) {
        // Hide everything that is not in the new list.
        std::size_t j = 0;
        for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
            if (j < next.size() && next[j] == i) {
                ++j;
            } else {
                SetShown(i, false);
            }
        }
    } else if (nextAll) {
        std::size_t j = 0;
        for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
            if (j < m_shown.size() && m_shown[j] == i) {
                ++j;
            } else {
                SetShown(i, true);
            }
        }
    } else {
        // Both sorted: hide what left the list, show what joined it.
        std::size_t a = 0;
        std::size_t b = 0;
        // With 1, 4, 7 shown and 4, 9 wanted, this hides 1, keeps 4, hides 7 and shows 9.
        while (a < m_shown.size() || b < next.size()) {
            if (b == next.size() || (a < m_shown.size() && m_shown[a] < next[b])) {
                SetShown(m_shown[a++], false);
            } else if (a == m_shown.size() || next[b] < m_shown[a]) {
                SetShown(next[b++], true);
            } else {
                ++a;
                ++b;
            }
        }
    }
    m_allShown = nextAll;
    m_shown = nextAll ? std::vector<std::uint32_t>{} : std::move(next);
}

}  // namespace Zelvo::Project::Scripts::Menu_Scene
