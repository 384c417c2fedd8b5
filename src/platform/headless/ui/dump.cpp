/*
 * Writes the visible UI as an indented text tree and finds objects by name or path. Both jobs
 * start from UIRoots() and walk down: DumpObject leaves out hidden subtrees, while Collect also
 * searches them and FindMatches then puts the visible matches first. One set of folded texts
 * travels through a whole dump, so a caption already printed on its control's line is not listed a
 * second time.
 */
#include "platform/ui/dump.h"

#include <algorithm>
#include <set>

#include "platform/ui/format.h"
#include "platform/ui/popup.h"
#include "platform/ui/view.h"

namespace Expo::Platform::UI {

namespace {

GameObject* RootOf(GameObject& object) {
    GameObject* o = &object;
    while (o->parent() != nullptr) {
        o = o->parent();
    }
    return o;
}

// An object waiting for its destruction can still be found in the tree, so it is counted as gone
// already.
bool Gone(const GameObject& o) {
    return o.IsDestroyed() || o.IsDestroyPending();
}

// This object itself does not hide its subtree (a Hidden view or a zero-alpha group).
bool HidesSubtree(const GameObject& o) {
    if (const UIView* view = o.GetComponent<UIView>(); view != nullptr && !view->isShownInDump()) {
        return true;
    }
    // One enabled group with no alpha is enough to hide everything below; a half-transparent group
    // still lets its subtree be dumped. Only this object's own groups are looked at, so callers
    // must cover the ancestors themselves.
    for (const CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
        if (g->enabled() && (g->alpha <= 0.f || g->HiddenByTable())) {
            return true;
        }
    }
    return false;
}

template <class T>
T* Enabled(const GameObject& o) {
    // Looks past disabled components, so a disabled one does not mask an enabled one of the same
    // type on the same object.
    for (T* t : o.GetComponents<T>()) {
        if (t->enabled()) {
            return t;
        }
    }
    return nullptr;
}

// The element a dump line names, most specific first; null when the object shows nothing.
const UIElement* PrimaryElement(const GameObject& o, const std::set<const Component*>& folded) {
    // Views and controls give a line even when disabled, and the controls' state can say so. Texts
    // and images count only while enabled.
    if (const UIView* v = o.GetComponent<UIView>()) {
        return v;
    }
    if (const Button* b = o.GetComponent<Button>()) {
        return b;
    }
    if (const Toggle* t = o.GetComponent<Toggle>()) {
        return t;
    }
    if (const InputField* i = o.GetComponent<InputField>()) {
        return i;
    }
    if (const ScrollRect* s = o.GetComponent<ScrollRect>()) {
        return s;
    }
    // A folded text is passed over here, so an image on the same object can still supply the line.
    if (const Text* t = Enabled<Text>(o); t != nullptr && folded.count(t) == 0) {
        return t;
    }
    if (const RawImage* r = Enabled<RawImage>(o)) {
        return r;
    }
    if (const Image* i = Enabled<Image>(o)) {
        return i;
    }
    return nullptr;
}

void Fold(const UIElement& element, std::set<const Component*>& folded) {
    if (const auto* b = dynamic_cast<const Button*>(&element)) {
        // label() may return null. A null in the set has no effect, because PrimaryElement looks
        // up only texts that exist.
        folded.insert(b->label());
    } else if (const auto* t = dynamic_cast<const Toggle*>(&element)) {
        folded.insert(t->label());
    } else if (const auto* i = dynamic_cast<const InputField*>(&element)) {
        folded.insert(i->textComponent.get());
        folded.insert(i->placeholder.get());
    }
}

// The name as a script writes it: in quotes when it holds a blank or a quote.
std::string ScriptName(const std::string& name) {
    return name.empty() || name.find_first_of(" \t\"") != std::string::npos ? Quote(name) : name;
}

// An object that shows nothing itself is still listed ("Group NAME") when something
// below it shows, so that the dump's indentation is the real parentage and a path
// copied from it ("WebinarDayList/WebinarDayItem/DayName") finds the element.
void DumpObject(GameObject& o, int depth, std::set<const Component*>& folded, std::string& out) {
    if (Gone(o) || !o.activeInHierarchy() || HidesSubtree(o)) {
        return;
    }
    const UIElement* element = PrimaryElement(o, folded);
    std::string line;
    if (element != nullptr) {
        line = std::string(element->Kind()) + " " + ScriptName(o.name());
        if (const std::string state = element->DumpState(); !state.empty()) {
            line += " " + state;
        }
        // Done before the children are visited, because captions are normally children: a button
        // captioned OK prints one line, and its text child then finds itself folded and prints
        // none.
        Fold(*element, folded);
    } else if (o.GetComponent<Canvas>() != nullptr) {
        line = "Canvas " + ScriptName(o.name());
    }
    // Collected separately, because whether this object needs a Group line is known only once
    // something below has printed.
    std::string below;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (GameObject* child = o.GetChild(i)) {
            DumpObject(*child, depth + 1, folded, below);
        }
    }
    if (line.empty() && !below.empty()) {
        line = "Group " + ScriptName(o.name());
    }
    if (!line.empty()) {
        // Two spaces per level. An object without a line has nothing printed below it either, so
        // the indentation never skips a level.
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + line + "\n";
    }
    out += below;
}

// Visits a parent before its children, so matches come out in tree order.
void Collect(GameObject& o, std::string_view query, bool byPath, std::vector<GameObject*>& out) {
    if (Gone(o) || !o.activeInHierarchy()) {
        return;
    }
    bool match = false;
    if (byPath) {
        const std::string path = PathOf(o);
        // The query must start at a whole name: "Item/Name" matches "List/Item/Name" but not
        // "List/BigItem/Name", where the character before it is no slash.
        match = path == query || (path.size() > query.size() && path.ends_with(query) &&
                                  path[path.size() - query.size() - 1] == '/');
    } else {
        match = o.name() == query;
    }
    if (match) {
        out.push_back(&o);
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        if (GameObject* child = o.GetChild(i)) {
            Collect(*child, query, byPath, out);
        }
    }
}

}  // namespace

std::vector<GameObject*> UIRoots() {
    std::vector<GameObject*> roots;
    std::vector<Scene> loaded = SceneManager::GetLoadedScenes();
    for (const Scene& scene : loaded) {
        for (GameObject* root : scene.GetRootGameObjects()) {
            roots.push_back(root);
        }
    }
    // The kept objects' scene is not among the loaded ones; reach it through any kept object.
    Scene kept;
    ForEachComponent(true, [&](Component& c) {
        Scene s = RootOf(c.gameObject())->scene();
        if (std::find(loaded.begin(), loaded.end(), s) == loaded.end()) {
            kept = s;
            return false;
        }
        return true;
    });
    for (GameObject* root : kept.GetRootGameObjects()) {
        roots.push_back(root);
    }
    return roots;
}

std::string DumpVisibleUI() {
    std::string out;
    std::set<const Component*> folded;
    for (GameObject* root : UIRoots()) {
        DumpObject(*root, 0, folded, out);
    }
    return out;
}

std::string DumpVisibleUI(GameObject& root) {
    std::string out;
    // DumpObject looks only downwards, so hidden ancestors are checked here; a root inside a
    // hidden view gives an empty dump.
    if (!IsVisible(root)) {
        return out;
    }
    std::set<const Component*> folded;
    DumpObject(root, 0, folded, out);
    return out;
}

bool IsVisible(const GameObject& object) {
    if (Gone(object) || !object.activeInHierarchy()) {
        return false;
    }
    // activeInHierarchy covers inactive parents but not hidden views or faded groups, so those are
    // looked for all the way up.
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (HidesSubtree(*o)) {
            return false;
        }
    }
    return EffectiveGroupState(object).alpha > 0.f;
}

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* o = object.parent(); o != nullptr; o = o->parent()) {
        path = o->name() + "/" + path;
    }
    return path;
}

namespace detail {

std::vector<GameObject*> FindMatches(std::string_view nameOrPath) {
    std::vector<GameObject*> found;
    if (nameOrPath.empty()) {
        return found;
    }
    // Without a slash, the query must equal the object's own name in full.
    const bool byPath = nameOrPath.find('/') != std::string_view::npos;
    for (GameObject* root : UIRoots()) {
        Collect(*root, nameOrPath, byPath, found);
    }
    // The partition is stable, so visible and hidden matches each keep tree order. FindUIObject
    // takes the first, and so returns a hidden object only when no visible one matches.
    std::stable_partition(found.begin(), found.end(), [](GameObject* o) { return IsVisible(*o); });
    return found;
}

}  // namespace detail

GameObject* FindUIObject(std::string_view nameOrPath) {
    std::vector<GameObject*> found = detail::FindMatches(nameOrPath);
    return found.empty() ? nullptr : found.front();
}

}  // namespace Expo::Platform::UI
