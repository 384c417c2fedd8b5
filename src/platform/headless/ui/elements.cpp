/*
 * Gives the UI elements their behaviour without drawing: text measuring, selection, clicks, toggle
 * groups, typing, scrolling and the order of layout steps. Input arrives through SendPointerClick
 * or directly through Click, Tap and Type; these check IsInteractable, move the one shared
 * selection, then change state and raise events. DumpState turns an element's state into the text
 * that a UI dump prints. A listener may change or destroy elements while an event is raised, so
 * loops over toggles or characters guard against that.
 */
#include "platform/ui/elements.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/ui/format.h"

namespace Expo::Platform::UI {

// ---- text helpers ----

namespace {

// In UTF-8, every byte of a character after its first has the form 10xxxxxx, and the mask keeps
// those top two bits.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Splits UTF-8 text into characters (each a byte sequence).
std::vector<std::string_view> Characters(std::string_view text) {
    // The pieces are views into the given text, which must outlive them. A two-byte letter
    // followed by a digit gives pieces of 2 and 1 bytes. Each round moves on by at least one byte,
    // so malformed text cannot stall the loop.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i + 1;
        while (j < text.size() && IsContinuationByte(text[j])) {
            ++j;
        }
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

std::size_t CharacterCount(std::string_view text) {
    // Counting the bytes that start a character gives the same number as Characters() for
    // well-formed text, without building the list.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string Quote(std::string_view text) {
    // Line feeds, quotes and backslashes are escaped, so a quoted text stays on one line of the
    // dump and its end can be told from a quote inside it.
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                break;  // a CRLF line end reads as one line end
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

std::string FormatAmount(float value) {
    char buffer[32];
    // The callers below pass values already clamped to 0..1, which fit the buffer easily; 0.5
    // becomes "0.50".
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

// ---- UIElement ----

RectTransform& UIElement::rectTransform() {
    // An object made without a RectTransform gets one on the first call, so the returned reference
    // is valid either way.
    if (auto* r = GetComponent<RectTransform>()) {
        return *r;
    }
    return gameObject().AddComponent<RectTransform>();
}

// ---- Text ----

std::size_t Text::MarkupTagLength(std::string_view text, std::size_t at) {
    // Returns 0 when no tag starts here. A one-letter tag such as bold has length 3, its closing
    // form 4. A less-than sign before a digit or a blank is plain text, and so is one that meets
    // another less-than sign before its closing bracket.
    if (at >= text.size() || text[at] != '<') {
        return 0;
    }
    std::size_t j = at + 1;
    if (j < text.size() && text[j] == '/') {
        ++j;
    }
    if (j < text.size() && (IsAsciiLetter(text[j]) || text[j] == '#')) {
        const std::size_t close = text.find_first_of("<>", j);
        if (close != std::string_view::npos && text[close] == '>') {
            return close + 1 - at;
        }
    }
    return 0;
}

std::string Text::StripMarkup(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Whatever is not a complete tag stays in the text, so a lone less-than sign is still
        // visible and counted.
        if (const std::size_t tag = MarkupTagLength(text, i); tag > 0) {
            i += tag;
            continue;
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::size_t Text::VisibleLength(std::string_view line) {
    return CharacterCount(StripMarkup(line));
}

float Text::PreferredWidthOf(std::string_view text, float fontSize) {
    const std::string visible = StripMarkup(text);
    std::size_t widest = 0;
    std::size_t start = 0;
    // The test includes the end position, so empty text and an empty last line each get their
    // turn. For lines of 2 and 4 characters the widest is 4, which is then multiplied by the font
    // size and the width factor.
    while (start <= visible.size()) {
        std::size_t end = visible.find('\n', start);
        if (end == std::string::npos) {
            end = visible.size();
        }
        widest = std::max(widest, CharacterCount(std::string_view(visible).substr(start, end - start)));
        start = end + 1;
    }
    return static_cast<float>(widest) * fontSize * kCharacterWidthFactor;
}

float Text::preferredWidth() const {
    return PreferredWidthOf(m_text, fontSize);
}

float Text::preferredHeight() const {
    const std::string visible = StripMarkup(m_text);
    // One more than the number of line feeds: empty text is still one line high, and a trailing
    // line feed adds a line. Long lines are not wrapped here.
    const auto lines = 1 + std::count(visible.begin(), visible.end(), '\n');
    return static_cast<float>(lines) * fontSize * kLineHeightFactor;
}

float Text::pixelsPerUnit() const {
    if (const Canvas* canvas = gameObject().GetComponentInParent<Canvas>()) {
        // A scale of zero or less is read as 1, so the result is positive and can be divided by.
        return canvas->scaleFactor > 0 ? canvas->scaleFactor : 1.f;
    }
    return 1.f;
}

std::string Text::DumpState() const {
    return Quote(StripMarkup(m_text));
}

// ---- Image, RawImage ----

void Image::SetFillAmount(float amount) {
    m_fill = std::clamp(amount, 0.f, 1.f);
}

std::string Image::DumpState() const {
    std::string out;
    // A full image of another type prints no fill, which keeps ordinary images short in the dump.
    if (type == ImageType::Filled || m_fill < 1.f) {
        out = "fill=" + FormatAmount(m_fill);
    }
    if (sprite && !sprite->name.empty()) {
        out += (out.empty() ? "" : " ") + std::string("sprite=") + sprite->name;
    }
    return out;
}

std::string RawImage::DumpState() const {
    if (!texture) {
        return "no texture";
    }
    std::string out = "texture=" + std::to_string(texture->width()) + "x" + std::to_string(texture->height());
    if (!texture->name().empty()) {
        out += " " + texture->name();
    }
    return out;
}

// ---- selection ----

namespace {
// The one selection shared by all elements. As a Ref it reads as null once the object is
// destroyed, where a raw pointer would dangle.
Ref<GameObject> g_selected;
}

GameObject* EventSystem::currentSelectedGameObject() {
    return g_selected.get();
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    g_selected = object;
}

bool Selectable::IsInteractable() const {
    // The pending destruction is asked for separately, because an object waiting for it may still
    // be active and enabled.
    return interactable && isActiveAndEnabled() && !gameObject().IsDestroyPending() &&
           EffectiveGroupState(gameObject()).interactable;
}

bool Selectable::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) {
        return false;
    }
    EventSystem::SetSelectedGameObject(&gameObject());
    return true;
}

bool SendPointerClick(GameObject& object, const PointerEventData& data) {
    Selectable* target = object.GetComponent<Selectable>();
    // Only this object is tried, not its parents. A group that does not block raycasts stops the
    // click here, whereas a direct call to Click() or Tap() never asks about it.
    if (target == nullptr || !EffectiveGroupState(object).blocksRaycasts) {
        return false;
    }
    return target->OnPointerClick(data);
}

// ---- Button ----

bool Button::Click() {
    if (!IsInteractable()) {
        return false;
    }
    // Selected before the event is raised, so a listener that moves the selection elsewhere has
    // the last word.
    EventSystem::SetSelectedGameObject(&gameObject());
    onClick.Raise();
    return true;
}

bool Button::OnPointerClick(const PointerEventData&) {
    return Click();
}

Text* Button::label() const {
    return gameObject().GetComponentInChildren<Text>(true);
}

std::string Button::labelText() const {
    const Text* t = label();
    return t ? t->text() : std::string();
}

std::string Button::DumpState() const {
    std::string out;
    if (const Text* t = label()) {
        out = Quote(Text::StripMarkup(t->text()));
    }
    if (!IsInteractable()) {
        out += out.empty() ? "(disabled)" : " (disabled)";
    }
    return out;
}

// ---- ToggleGroup ----

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Registering twice keeps a single entry, so a toggle may set the same group again.
    for (const auto& t : m_toggles) {
        if (t.get() == &toggle) {
            return;
        }
    }
    m_toggles.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // Also clears out entries whose toggle no longer exists, so the list does not grow with dead
    // references.
    std::erase_if(m_toggles, [&](const Ref<Toggle>& t) { return t.get() == &toggle || !t; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Works on a copy, because a listener raised by Set may join or leave the group and so change
    // m_toggles during the loop.
    std::vector<Ref<Toggle>> members = m_toggles;
    for (const auto& ref : members) {
        Toggle* t = ref.get();
        if (t != nullptr && t != &toggle && t->isActiveAndEnabled() && t->isOn()) {
            // The caller's toggle is already on and active, so Set finds another toggle on in the
            // group and lets this one go off.
            t->Set(false, sendCallback);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : m_toggles) {
        Toggle* t = ref.get();
        if (t != nullptr && t->isActiveAndEnabled() && t->isOn()) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool old = allowSwitchOff;
    // Without this, the last toggle that is on would switch itself back on inside Set. The old
    // setting returns after the loop, but the group may then have no toggle on until
    // EnsureValidState runs or one is turned on.
    allowSwitchOff = true;
    std::vector<Ref<Toggle>> members = m_toggles;
    for (const auto& ref : members) {
        if (Toggle* t = ref.get()) {
            t->Set(false, sendCallback);
        }
    }
    allowSwitchOff = old;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff || AnyTogglesOn()) {
        return;
    }
    // Turns on the first active toggle in the order of joining and raises its event. The copy
    // protects the loop from listeners that change the group.
    for (const auto& ref : std::vector<Ref<Toggle>>(m_toggles)) {
        if (Toggle* t = ref.get(); t != nullptr && t->isActiveAndEnabled()) {
            t->SetIsOn(true);
            return;
        }
    }
}

void ToggleGroup::Start() {
    EnsureValidState();
}

// ---- Toggle ----

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool sendCallback) {
    // Setting the value it already has does not touch the group and raises nothing.
    if (m_isOn == on) {
        return;
    }
    const bool was = m_isOn;
    // Written before the group is asked, since AnyTogglesOn must no longer count a toggle that is
    // being switched off.
    m_isOn = on;
    ToggleGroup* g = m_group.get();
    if (g != nullptr && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // Without allowSwitchOff the last toggle that is on stays on.
        if (m_isOn || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            // If this was the only toggle on, Set(false) ends up here: the value goes back to
            // true, equals the old one, and no event is raised below.
            m_isOn = true;
            g->NotifyToggleOn(*this, sendCallback);
        }
    }
    // The group has been dealt with by now, so listeners hear the other toggles go off before this
    // one comes on.
    if (sendCallback && m_isOn != was) {
        onValueChanged.Raise(m_isOn);
    }
}

void Toggle::SetGroup(ToggleGroup* group) {
    // Setting the same group again skips the removal, so the toggle keeps its place in the order.
    // A null group simply leaves the old one.
    if (ToggleGroup* old = m_group.get(); old != nullptr && old != group) {
        old->UnregisterToggle(*this);
    }
    m_group = group;
    if (group != nullptr) {
        group->RegisterToggle(*this);
        // A toggle that joins while on wins, and the others in the group go off.
        if (m_isOn && isActiveAndEnabled() && group->isActiveAndEnabled()) {
            group->NotifyToggleOn(*this);
        }
    }
}

bool Toggle::Tap() {
    if (!IsInteractable()) {
        return false;
    }
    EventSystem::SetSelectedGameObject(&gameObject());
    // Tapping the toggle that must stay on changes nothing, yet the tap counts as accepted and
    // returns true.
    Set(!m_isOn, true);
    return true;
}

bool Toggle::OnPointerClick(const PointerEventData&) {
    return Tap();
}

Text* Toggle::label() const {
    return gameObject().GetComponentInChildren<Text>(true);
}

std::string Toggle::DumpState() const {
    std::string out = m_isOn ? "on" : "off";
    if (const Text* t = label()) {
        out += " " + Quote(Text::StripMarkup(t->text()));
    }
    if (!IsInteractable()) {
        out += " (disabled)";
    }
    return out;
}

void Toggle::OnEnable() {
    // A disabled toggle is not counted by its group, so another may have come on in the meantime.
    // On its return this one wins and turns the others off.
    if (ToggleGroup* g = m_group.get(); g != nullptr && m_isOn && g->isActiveAndEnabled()) {
        g->NotifyToggleOn(*this);
    }
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = m_group.get()) {
        g->UnregisterToggle(*this);
    }
}

// ---- InputField ----

bool InputField::Accepts(std::string_view current, std::string_view character) const {
    // Takes one UTF-8 character and the text accepted before it. Line breaks are refused for every
    // content type.
    if (character.empty() || character == "\n" || character == "\r") {
        return false;
    }
    const bool ascii = character.size() == 1;
    const char c = character[0];
    switch (contentType) {
        case ContentType::Standard:
        case ContentType::Password:
            return true;
        case ContentType::IntegerNumber:
            // A minus sign is good only in first place: entering 5-3 leaves 53.
            return ascii && (IsDigit(c) || (c == '-' && current.empty()));
        case ContentType::DecimalNumber:
            // Only the first point is taken: entering 1.2.3 leaves 1.23.
            return ascii && (IsDigit(c) || (c == '-' && current.empty()) ||
                             (c == '.' && current.find('.') == std::string_view::npos));
        case ContentType::Alphanumeric:
            return ascii && (IsDigit(c) || IsAsciiLetter(c));
        case ContentType::EmailAddress:
            if (!ascii) {
                return false;
            }
            if (c == '@') {
                // A second at sign is dropped, but nothing checks that the result is a complete
                // address.
                return current.find('@') == std::string_view::npos;
            }
            return IsDigit(c) || IsAsciiLetter(c) ||
                   std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) != std::string_view::npos;
        case ContentType::Pin:
            return ascii && IsDigit(c);
    }
    return false;
}

std::string InputField::Filter(std::string_view text) const {
    std::string out;
    std::size_t count = 0;
    for (std::string_view ch : Characters(text)) {
        // The limit counts accepted characters, not bytes or refused ones; zero or less means no
        // limit. With a limit of 3 and whole numbers only, "1a2b34" gives "123".
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit)) {
            break;
        }
        if (Accepts(out, ch)) {
            out += ch;
            ++count;
        }
    }
    return out;
}

void InputField::Apply(std::string text, bool notify) {
    // Unchanged text raises no event, so a listener that writes the same text back does not set
    // off an endless round.
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    // The shown text is brought up to date before the event, so listeners find the field and its
    // label in agreement.
    Refresh();
    if (notify) {
        onValueChanged.Raise(m_text);
    }
}

void InputField::SetText(std::string text) {
    Apply(Filter(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Apply(Filter(text), false);
}

bool InputField::Type(std::string_view text) {
    if (!IsInteractable()) {
        return false;
    }
    // Typing adds to the text already there. Each accepted character raises its own
    // onValueChanged, and one onEndEdit follows after the last.
    EventSystem::SetSelectedGameObject(&gameObject());
    // Keep this component alive through listeners that might destroy it.
    Ref<InputField> self(this);
    for (std::string_view ch : Characters(text)) {
        // A listener destroyed the field: no member may be touched any more, but the typing had
        // been accepted, so the answer is still true.
        if (!self) {
            return true;
        }
        // Counted afresh for each character, because a listener may have changed the text since
        // the last one.
        if (characterLimit > 0 && CharacterCount(m_text) >= static_cast<std::size_t>(characterLimit)) {
            break;
        }
        if (!Accepts(m_text, ch)) {
            continue;
        }
        m_text += ch;
        Refresh();
        onValueChanged.Raise(m_text);
    }
    if (!self) {
        return true;
    }
    // The selection is cleared even if a listener has moved it to another object, unlike in
    // EndEdit.
    EventSystem::SetSelectedGameObject(nullptr);
    onEndEdit.Raise(m_text);
    return true;
}

bool InputField::EndEdit() {
    if (!IsInteractable()) {
        return false;
    }
    // Cleared only when this field holds it, so ending one field does not take the selection from
    // another.
    if (EventSystem::currentSelectedGameObject() == &gameObject()) {
        EventSystem::SetSelectedGameObject(nullptr);
    }
    onEndEdit.Raise(m_text);
    return true;
}

bool InputField::isSecret() const {
    return contentType == ContentType::Password || contentType == ContentType::Pin;
}

std::string InputField::displayText() const {
    if (isSecret()) {
        // One star for each character, not each byte. Refresh and DumpState both read this, so the
        // secret itself reaches neither the label nor the dump, though its length does.
        return std::string(CharacterCount(m_text), '*');
    }
    return m_text;
}

void InputField::Refresh() {
    if (Text* t = textComponent.get()) {
        t->SetText(displayText());
    }
    if (Text* p = placeholder.get()) {
        // The placeholder shows only while the field is empty.
        p->SetEnabled(m_text.empty());
    }
}

bool InputField::OnPointerClick(const PointerEventData& data) {
    return Selectable::OnPointerClick(data);
}

std::string InputField::DumpState() const {
    std::string out = Quote(displayText());
    // The placeholder is printed only while it is the text a user would see, that is, with the
    // field empty.
    if (m_text.empty()) {
        if (const Text* p = placeholder.get(); p != nullptr && !p->text().empty()) {
            out += " placeholder " + Quote(Text::StripMarkup(p->text()));
        }
    }
    if (isSecret()) {
        out += " (password)";
    }
    if (!IsInteractable()) {
        out += " (disabled)";
    }
    return out;
}

// ---- ScrollRect ----

void ScrollRect::SetNormalizedPosition(Vector2 position) {
    // Clamped before the comparison, so pushing past an end raises nothing: at y = 1, a request
    // for 1.5 becomes 1 and returns early.
    position = glm::clamp(position, Vector2(0, 0), Vector2(1, 1));
    if (position == m_position) {
        return;
    }
    m_position = position;
    onValueChanged.Raise(m_position);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({m_position.x, y});
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, m_position.y});
}

std::string ScrollRect::DumpState() const {
    std::string out;
    if (vertical) {
        out = "v=" + FormatAmount(m_position.y);
    }
    if (horizontal) {
        out += (out.empty() ? "" : " ") + std::string("h=") + FormatAmount(m_position.x);
    }
    return out;
}

// ---- layout ----

void LayoutGroup::Rebuild() {
    // The horizontal axis is finished first, so that the vertical steps can use the widths it set.
    // This handles one group only; ForceRebuildLayoutImmediate handles nested ones.
    CalculateLayoutInputHorizontal();
    SetLayoutHorizontal();
    CalculateLayoutInputVertical();
    SetLayoutVertical();
}

std::vector<RectTransform*> LayoutGroup::rectChildren() {
    std::vector<RectTransform*> out;
    GameObject& self = gameObject();
    for (std::size_t i = 0; i < self.childCount(); ++i) {
        GameObject* child = self.GetChild(i);
        // Inactive children and those about to be destroyed take up no room in the layout.
        if (child == nullptr || !child->activeSelf() || child->IsDestroyPending()) {
            continue;
        }
        if (auto* r = child->GetComponent<RectTransform>()) {
            out.push_back(r);
        }
    }
    return out;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    // Any other axis would index past the two components of the vectors below.
    if (axis != 0 && axis != 1) {
        return;
    }
    // Both anchors go to the parent's top left corner, so the position is measured from the left
    // or top edge. Since y grows upwards, vertical values turn negative: position 10, size 100 and
    // pivot 0.5 give 60 on axis 0 and -60 on axis 1.
    child.anchorMin = {0, 1};
    child.anchorMax = {0, 1};
    child.sizeDelta[axis] = size;
    child.anchoredPosition[axis] =
        axis == 0 ? position + size * child.pivot[axis] : -position - size * (1.f - child.pivot[axis]);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    std::vector<Ref<LayoutGroup>> groups;
    // Both passes below rely on this list naming parents before their children. The groups are
    // kept as Refs and checked at each step, in case a step destroys one.
    for (LayoutGroup* g : root.gameObject().GetComponentsInChildren<LayoutGroup>()) {
        if (g->enabled()) {
            groups.emplace_back(g);
        }
    }
    // Sizes are computed inner containers first; placement runs outer containers first.
    auto inner = [&](void (LayoutGroup::*step)()) {
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            if (LayoutGroup* g = it->get()) {
                (g->*step)();
            }
        }
    };
    auto outer = [&](void (LayoutGroup::*step)()) {
        for (const auto& ref : groups) {
            if (LayoutGroup* g = ref.get()) {
                (g->*step)();
            }
        }
    };
    // An outer group needs the sizes of its inner groups before it can work out its own, and inner
    // groups need their final place before arranging their children. Heights may depend on widths,
    // so the vertical steps wait until the horizontal placement is complete.
    inner(&LayoutGroup::CalculateLayoutInputHorizontal);
    outer(&LayoutGroup::SetLayoutHorizontal);
    inner(&LayoutGroup::CalculateLayoutInputVertical);
    outer(&LayoutGroup::SetLayoutVertical);
}

}  // namespace Expo::Platform::UI
