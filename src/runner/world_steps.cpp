/*
 * Parses the script steps that steer the avatar or wait for something in the shared world, then
 * runs them by polling. ParseWorldStep fills a Step; after Begin, Poll looks at the world afresh
 * on each call and answers Done, Failed, or Pending with a text saying what is still lacking. The
 * world is reached through the MultiplayerReferenceManager instance, the realtime service and the
 * avatars in the scene, and the only state kept between polls is that of a held joystick. Beside
 * the steps, DumpLines renders the avatars as text, and an observer writes room events to the
 * transcript as they fire.
 */
#include "runner/world_steps.h"

#include <cstdio>
#include <map>

#include <glm/geometric.hpp>

#include "media/PlayerSelfie.h"
#include "chat/RoomChatManager.h"
#include "platform/realtime.h"
#include "platform/ui.h"
#include "platform/ui/format.h"
#include "world/AvatarAppearanceHandler.h"
#include "world/CameraController.h"
#include "world/CharacterTriggerController.h"
#include "world/MultiplayerReferenceManager.h"
#include "world/MultiplayerSceneHandler.h"
#include "world/PlayerController.h"
#include "world/UserInfoUiController.h"

namespace Expo::Runner {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Multiplayer::AvatarAppearanceHandler;
using Zelvo::Project::Scripts::Multiplayer::CharacterTriggerController;
using Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager;
using Zelvo::Project::Scripts::Multiplayer::PlayerSelfie;
using Zelvo::Project::Scripts::Multiplayer::UserInfoUiController;
using Progress = WorldStepResult::Progress;

namespace {

// File-wide because Holding is static. It follows m_pressed: set when PollJoystick presses,
// cleared when it releases or when Abort runs.
bool s_holding = false;
// The down, drag and up calls in PollDrag must carry the same finger number to form one gesture.
constexpr int kCameraFinger = 7;

// The result has length 1, so a diagonal pushes no harder than a straight direction: up-right
// (1,1) becomes about (0.71, 0.71). A written pair loses its length too: "3,4" gives (0.6, 0.8).
std::optional<glm::vec2> Direction(const std::string& word) {
    static const std::map<std::string, glm::vec2> named = {
        {"up", {0, 1}},       {"down", {0, -1}},    {"left", {-1, 0}},       {"right", {1, 0}},
        {"up-left", {-1, 1}}, {"up-right", {1, 1}}, {"down-left", {-1, -1}}, {"down-right", {1, -1}},
    };
    if (const auto it = named.find(word); it != named.end()) {
        return glm::normalize(it->second);
    }
    float x = 0;
    float y = 0;
    char rest = 0;
    // The %c catches trailing characters: "1,0" converts two items and passes, "1,0x" converts
    // three and is refused. "0,0" is refused because a zero vector cannot be normalized.
    if (std::sscanf(word.c_str(), "%f,%f%c", &x, &y, &rest) == 2 && (x != 0 || y != 0)) {
        return glm::normalize(glm::vec2(x, y));
    }
    return std::nullopt;
}

std::optional<double> Number(const WorldWord& w) {
    double value = 0;
    char rest = 0;
    // Exactly one converted item means nothing follows the number: "12" passes, while "12px" also
    // fills rest, counts two and is refused.
    if (std::sscanf(w.text.c_str(), "%lf%c", &value, &rest) == 1) {
        return value;
    }
    return std::nullopt;
}

// Takes "within DURATION" off the end; an error text, or empty.
std::string TakeLimit(std::vector<WorldWord>& args, double& limit, const DurationParser& duration) {
    limit = kDefaultStepLimitSeconds;
    // Only the bare word is a keyword; a quoted "within" stays an ordinary argument, so a script
    // can wait for that very text. As the last word it has no duration after it.
    if (!args.empty() && !args.back().quoted && args.back().text == "within") {
        return "\"within\" needs a duration such as 10s";
    }
    // The keyword can only be the last word but one. The pair is cut off so that callers count
    // just the step's own words: Fountain 2.5 within 10s leaves two, and limit becomes 10.
    if (args.size() >= 2 && !args[args.size() - 2].quoted && args[args.size() - 2].text == "within") {
        const auto d = duration(args.back());
        if (!d) {
            return "bad duration \"" + args.back().text + "\" (write e.g. 10s or 500ms)";
        }
        limit = *d;
        args.resize(args.size() - 2);
    }
    return {};
}

MultiplayerReferenceManager* Hub() {
    return MultiplayerReferenceManager::Instance();
}

// An avatar already marked for destruction counts as absent, so steps wait rather than act on an
// object that is on its way out. The result must be checked for null and fetched again on each
// poll, not kept.
GameObject* Avatar() {
    MultiplayerReferenceManager* hub = Hub();
    GameObject* avatar = hub != nullptr ? hub->player.get() : nullptr;
    return avatar != nullptr && !avatar->IsDestroyPending() ? avatar : nullptr;
}

// The avatars of the other players in the zone.
std::vector<AvatarAppearanceHandler*> OtherAvatars() {
    std::vector<AvatarAppearanceHandler*> others;
    for (AvatarAppearanceHandler* avatar : FindObjectsOfType<AvatarAppearanceHandler>()) {
        const NetworkView* view = avatar->GetComponent<NetworkView>();
        // Avatars without a network view are dropped along with the local one. DumpLines relies on
        // this when it uses the view without a null check.
        if (view != nullptr && !view->IsMine() && !avatar->gameObject().IsDestroyPending()) {
            others.push_back(avatar);
        }
    }
    return others;
}

// The name the avatar's plate shows, as the owner gave it.
std::string PlateName(const AvatarAppearanceHandler& avatar) {
    const UserInfoUiController* plate = avatar.userInfoUiController.get();
    const UI::Text* label = plate != nullptr ? plate->name.get() : nullptr;
    // A missing plate or label gives the same empty string as a blank name, so callers need only
    // one test.
    return label != nullptr ? label->text() : std::string();
}

std::string Players(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " player" : " players");
}

}  // namespace

// These are the kinds ParseWorldStep can set and Poll can run. A new world step has to be added in
// all three places, or it would parse and then end in Poll's default case as failed.
bool IsWorldStep(StepKind kind) {
    switch (kind) {
        case StepKind::Joystick:
        case StepKind::DragCamera:
        case StepKind::WaitRoom:
        case StepKind::WaitInside:
        case StepKind::WaitNear:
        case StepKind::WaitPlayer:
        case StepKind::WaitRequest:
        case StepKind::WaitMessage:
        case StepKind::WaitChat:
            return true;
        default:
            return false;
    }
}

// Each branch sets the kind, takes the optional limit off the end and only then checks the word
// count, which is fixed once the limit is gone. An error can leave the step partly filled, so it
// must not be run after one.
std::optional<std::string> ParseWorldStep(std::string_view keyword, const std::vector<WorldWord>& given,
                                          Step& step, const DurationParser& duration) {
    // A copy, because TakeLimit shortens the list while the caller's words stay as given.
    std::vector<WorldWord> args = given;
    if (keyword == "joystick") {
        step.kind = StepKind::Joystick;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        if (args.size() != 3 || args[1].text != "for") {
            return std::string("expected: joystick DIRECTION for DURATION [within DURATION]");
        }
        const auto dir = Direction(args[0].text);
        if (!dir) {
            return "a joystick direction is up, down, left, right, up-left, up-right, down-left, down-right "
                   "or DX,DY, not \"" +
                   args[0].text + "\"";
        }
        const auto held = duration(args[2]);
        if (!held || *held <= 0) {
            return "bad duration \"" + args[2].text + "\" (write e.g. 2s or 500ms)";
        }
        step.x = dir->x;
        step.y = dir->y;
        step.seconds = *held;
        // For example, a 2 s hold with "within 10s" gives a limit of 12 s, so a joystick that
        // shows up late can still be held for its full time.
        step.limit += *held;  // the limit is for finding the joystick; the hold comes on top
        return std::string();
    }
    if (keyword == "drag") {
        step.kind = StepKind::DragCamera;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        // The numbers are read only when all three words exist, since indexing a shorter list
        // would run past its end. The check below then turns the empty values into the usage
        // error.
        const auto dx = args.size() == 3 ? Number(args[1]) : std::nullopt;
        const auto dy = args.size() == 3 ? Number(args[2]) : std::nullopt;
        if (args.size() != 3 || args[0].text != "camera" || !dx || !dy) {
            return std::string("expected: drag camera DX DY [within DURATION]");
        }
        step.x = *dx;
        step.y = *dy;
        return std::string();
    }
    if (keyword == "wait room") {
        step.kind = StepKind::WaitRoom;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        // The local player is counted too, so the default of 1 is met as soon as any room is
        // joined.
        step.count = 1;
        if (args.size() > 1) {
            return std::string("expected: wait room [PLAYERS] [within DURATION]");
        }
        if (args.size() == 1) {
            const auto n = Number(args[0]);
            // The cast drops the fraction, so 2.5 becomes 2, differs from the value and is
            // refused; 3 stays equal and passes.
            if (!n || *n < 1 || *n != static_cast<int>(*n)) {
                return "a player count is a whole number from 1, not \"" + args[0].text + "\"";
            }
            step.count = static_cast<int>(*n);
        }
        return std::string();
    }
    if (keyword == "wait player") {
        step.kind = StepKind::WaitPlayer;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        if (args.size() != 1 || args[0].text.empty()) {
            return std::string("expected: wait player NAME [within DURATION]");
        }
        step.text = args[0].text;
        return std::string();
    }
    if (keyword == "wait request" || keyword == "wait message" || keyword == "wait chat") {
        const bool request = keyword == "wait request";
        step.kind = request                     ? StepKind::WaitRequest
                    : keyword == "wait message" ? StepKind::WaitMessage
                                                : StepKind::WaitChat;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        // A request may go without a name, and then any request will do. The other two need
        // exactly one word, and not an empty one, because an empty text would be found in every
        // conversation.
        if (request ? args.size() > 1 : args.size() != 1 || args[0].text.empty()) {
            return "expected: " + std::string(keyword) +
                   (request                  ? " [NAME]"
                    : keyword == "wait chat" ? " NAME"
                                             : " TEXT") +
                   " [within DURATION]";
        }
        step.text = args.empty() ? std::string() : args[0].text;
        return std::string();
    }
    if (keyword == "wait inside" || keyword == "wait near") {
        const bool inside = keyword == "wait inside";
        step.kind = inside ? StepKind::WaitInside : StepKind::WaitNear;
        if (std::string e = TakeLimit(args, step.limit, duration); !e.empty()) {
            return e;
        }
        const std::size_t most = inside ? 1 : 2;
        if (args.empty() || args.size() > most || args[0].text.empty()) {
            return std::string(inside ? "expected: wait inside TRIGGER [within DURATION]"
                                      : "expected: wait near OBJECT [METRES] [within DURATION]");
        }
        step.text = args[0].text;
        // For a near step x carries the distance in metres, 2 unless a second word gives another.
        // An inside step has no distance, and Poll does not read x for it.
        step.x = inside ? 0.0 : 2.0;
        if (args.size() == 2) {
            const auto metres = Number(args[1]);
            if (!metres || *metres <= 0) {
                return "a distance is a positive number of metres, not \"" + args[1].text + "\"";
            }
            step.x = *metres;
        }
        return std::string();
    }
    return std::nullopt;
}

// Resets this object's fields only. It neither lets go of the joystick nor clears s_holding, so an
// earlier hold must have finished or been aborted before a new step begins.
void WorldSteps::Begin(const Step&) {
    m_pressed = false;
    m_releaseAt = 0;
}

bool WorldSteps::Holding() {
    return s_holding;
}

// The joystick is touched only if this object pressed it. The flags are cleared even when the
// world is already gone, since otherwise Holding would go on reporting a hold that nothing will
// end.
void WorldSteps::Abort() {
    if (m_pressed) {
        MultiplayerReferenceManager* hub = Hub();
        if (hub != nullptr && hub->playerController) {
            hub->playerController->OnEndDrag();
        }
    }
    m_pressed = false;
    s_holding = false;
}

// One hold spans many polls: the first that finds an enabled joystick and an avatar presses it,
// later ones wait, and the first at or after m_releaseAt lets go. Until the press the step stays
// pending, so the hold time does not run while the joystick is still hidden.
WorldStepResult WorldSteps::PollJoystick(const Step& step) {
    MultiplayerReferenceManager* hub = Hub();
    auto* joystick = hub != nullptr ? hub->playerController.get() : nullptr;
    if (!m_pressed) {
        if (joystick == nullptr || !joystick->isActiveAndEnabled() || Avatar() == nullptr) {
            return {Progress::Pending, "there is no avatar to steer (the joystick is not shown)"};
        }
        const glm::vec2 centre{500, 500};
        joystick->OnBeginDrag(centre);
        // The starting point is arbitrary, as what matters is the offset of one radius from it.
        // With a radius of 60, "up" drags from (500, 500) to (500, 560). The lower bound of 1
        // keeps an offset even when the radius is 0.
        joystick->OnDrag(centre + glm::vec2(static_cast<float>(step.x), static_cast<float>(step.y)) *
                                      std::max(joystick->radius(), 1.f));
        m_pressed = true;
        s_holding = true;
        m_releaseAt = Time::unscaledTime() + step.seconds;
        return {Progress::Pending, "holding the joystick"};
    }
    // The tiny tolerance lets a clock that falls just short of the release time through rounding
    // count as having reached it, rather than holding for one more poll.
    if (Time::unscaledTime() + 1e-9 < m_releaseAt) {
        return {Progress::Pending, "holding the joystick"};
    }
    if (joystick != nullptr) {
        joystick->OnEndDrag();
    }
    m_pressed = false;
    s_holding = false;
    return {Progress::Done, {}};
}

WorldStepResult WorldSteps::PollDrag(const Step& step) {
    MultiplayerReferenceManager* hub = Hub();
    auto* orbit = hub != nullptr ? hub->camController.get() : nullptr;
    if (orbit == nullptr || !orbit->isActiveAndEnabled()) {
        return {Progress::Pending, "the camera's rotation panel is not shown"};
    }
    // The whole gesture happens within one poll, in the order down, drag, up, so no finger stays
    // down between frames and Abort has nothing to undo for this step.
    orbit->OnPointerDown(kCameraFinger);
    orbit->OnDrag(kCameraFinger, {static_cast<float>(step.x), static_cast<float>(step.y)});
    orbit->OnPointerUp(kCameraFinger);
    return {Progress::Done, {}};
}

WorldStepResult WorldSteps::Poll(const Step& step) {
    switch (step.kind) {
        case StepKind::Joystick:
            return PollJoystick(step);
        case StepKind::DragCamera:
            return PollDrag(step);
        case StepKind::WaitRoom: {
            RealtimeService& service = Realtime::Service();
            if (!service.InRoom()) {
                return {Progress::Pending, "not in a room"};
            }
            // PlayerListOthers leaves out the local player, hence the 1 added: "wait room 3" is
            // done once two others are present. More players than asked for also satisfy the step.
            const std::size_t players = service.PlayerListOthers().size() + 1;
            if (players < static_cast<std::size_t>(step.count)) {
                return {Progress::Pending,
                        "room \"" + service.CurrentRoomName() + "\" has " + Players(players)};
            }
            return {Progress::Done, {}};
        }
        case StepKind::WaitInside: {
            GameObject* avatar = Avatar();
            auto* triggers = avatar != nullptr ? avatar->GetComponent<CharacterTriggerController>() : nullptr;
            if (triggers == nullptr) {
                return {Progress::Pending, "there is no avatar"};
            }
            if (!triggers->IsInside(step.text)) {
                return {Progress::Pending, "the avatar is not inside \"" + step.text + "\""};
            }
            return {Progress::Done, {}};
        }
        case StepKind::WaitNear: {
            GameObject* avatar = Avatar();
            if (avatar == nullptr) {
                return {Progress::Pending, "there is no avatar"};
            }
            // Looked up again on each poll, so an object that appears only later is still found
            // before the limit runs out.
            GameObject* target = GameObject::Find(step.text);
            if (target == nullptr) {
                return {Progress::Pending, "there is no object \"" + step.text + "\""};
            }
            // The distance is measured in three dimensions, so height counts: 3 m along the ground
            // and 4 m up make 5 m. Standing at exactly the given distance is near enough.
            const float d = glm::distance(avatar->transform().position(), target->transform().position());
            if (d > step.x) {
                char text[96];
                std::snprintf(text, sizeof text, "the avatar is %.1f m from \"", d);
                return {Progress::Pending, text + step.text + "\""};
            }
            return {Progress::Done, {}};
        }
        case StepKind::WaitPlayer: {
            for (const AvatarAppearanceHandler* other : OtherAvatars()) {
                // The name can be on the plate before a look has been applied, so both are
                // required. The name must match exactly, unlike in a chat request, where it may be
                // any part of the message.
                if (!other->appliedModel.empty() && PlateName(*other) == step.text) {
                    return {Progress::Done, {}};
                }
            }
            return {Progress::Pending, "no other player's avatar is dressed and named \"" + step.text + "\""};
        }
        case StepKind::WaitRequest: {
            MultiplayerReferenceManager* hub = Hub();
            const bool shown = hub != nullptr && hub->chatRequestPanel &&
                               hub->chatRequestPanel->isVisible() && hub->chatRequestPanelMessage;
            // An empty search text is found at position 0 of any string, which is how a request
            // step without a name accepts whichever request is shown.
            if (shown && hub->chatRequestPanelMessage->text().find(step.text) != std::string::npos) {
                return {Progress::Done, {}};
            }
            return {Progress::Pending, step.text.empty()
                                           ? std::string("no chat request is shown")
                                           : "no chat request from \"" + step.text + "\" is shown"};
        }
        case StepKind::WaitChat: {
            for (const AvatarAppearanceHandler* other : OtherAvatars()) {
                const UserInfoUiController* plate = other->userInfoUiController.get();
                // The button must be active together with its parents; one that exists on a hidden
                // plate is not on offer. Whether the avatar is dressed plays no part here.
                if (PlateName(*other) == step.text && plate != nullptr && plate->chatButton &&
                    plate->chatButton->gameObject().activeInHierarchy()) {
                    return {Progress::Done, {}};
                }
            }
            return {Progress::Pending, "no chat button is offered on the plate of \"" + step.text + "\""};
        }
        case StepKind::WaitMessage: {
            MultiplayerReferenceManager* hub = Hub();
            const auto* chat = hub != nullptr ? hub->chatManager.get() : nullptr;
            if (chat != nullptr && chat->currentChannelText && hub->chatCanvas &&
                hub->chatCanvas->isVisible()) {
                // The window breaks long messages into lines before a word; a text is found across them.
                std::string shown = UI::Text::StripMarkup(chat->currentChannelText->text());
                // Breaks are removed, not replaced by spaces: "hello \nworld" becomes "hello
                // world", whereas a space in their place would leave two and miss the text.
                std::erase(shown, '\n');
                if (shown.find(step.text) != std::string::npos) {
                    return {Progress::Done, {}};
                }
            }
            return {Progress::Pending, "the chat window shows no message holding \"" + step.text + "\""};
        }
        default:
            return {Progress::Failed, "not a world step"};
    }
}

// The first line is the local avatar and each other avatar adds one more, with no line break at
// the end. Without a local avatar the result is empty, and the others are not listed either.
std::string WorldSteps::DumpLines() {
    GameObject* avatar = Avatar();
    if (avatar == nullptr) {
        return {};
    }
    const glm::vec3 p = avatar->transform().position();
    char text[160];
    std::snprintf(text, sizeof text, "Avatar at (%.2f, %.2f, %.2f) in \"", p.x, p.y, p.z);
    MultiplayerReferenceManager* hub = Hub();
    // Without a scene handler the line is still written, with an empty pair of quotes for the
    // zone.
    const std::string zone = hub != nullptr && hub->multiplayerSceneHandler
                                 ? hub->multiplayerSceneHandler->m_zoneName
                                 : std::string();
    std::string lines = std::string(text) + zone + "\"";
    // The other visitors' avatars as this client shows them: the name plate and the look
    // their owner's call applied.
    for (AvatarAppearanceHandler* other : OtherAvatars()) {
        const NetworkView* view = other->GetComponent<NetworkView>();
        const glm::vec3 q = other->gameObject().transform().position();
        std::snprintf(text, sizeof text, "Player %d at (%.2f, %.2f, %.2f): name plate ",
                      view->ownerActorNumber(), q.x, q.y, q.z);
        // The plate name is appended as a string instead of going through the fixed buffer, so a
        // long name is not cut off. The buffer takes only numbers and fixed words.
        lines += "\n" + std::string(text) + UI::Quote(PlateName(*other));
        // The plate's picture, once downloaded, ends the line.
        std::string picture;
        if (const UserInfoUiController* plate = other->userInfoUiController.get()) {
            const UI::Image* image = plate->userImageUi.get();
            // The picture may still be missing at any of these levels, and then nothing is added.
            // A 128 by 64 texture gives ", picture 128x64".
            if (image != nullptr && image->sprite && image->sprite->texture) {
                picture = ", picture " + std::to_string(image->sprite->texture->width()) + "x" +
                          std::to_string(image->sprite->texture->height());
            }
        }
        // Before a model is applied there are no look values worth printing. The picture has to be
        // added here because the continue skips the line that otherwise appends it.
        if (other->appliedModel.empty()) {
            lines += ", not dressed yet" + picture;
            continue;
        }
        const auto number = [](const char* what, std::int32_t v) {
            return std::string(what) + std::to_string(v);
        };
        // Any applied model other than "male" is written as female. The two lists differ in one
        // entry, beard against ornaments, and each must be read from its own value struct.
        if (other->appliedModel == "male") {
            const auto& m = other->RPCMaleAvatarValue;
            lines += ", male avatar: " + number("hair ", m.hair) + number(", shirt ", m.shirt) +
                     number(", pant ", m.pant) + number(", shoe ", m.shoe) + number(", beard ", m.beard) +
                     number(", glass ", m.glass) + number(", hat ", m.hat) +
                     number(", face mask ", m.faceMask) + number(", skin tone ", m.skinTone);
        } else {
            const auto& f = other->RPCFemaleAvatarValue;
            lines += ", female avatar: " + number("hair ", f.hair) + number(", shirt ", f.shirt) +
                     number(", pant ", f.pant) + number(", shoe ", f.shoe) +
                     number(", ornaments ", f.ornaments) + number(", glass ", f.glass) +
                     number(", hat ", f.hat) + number(", face mask ", f.faceMask) +
                     number(", skin tone ", f.skinTone);
        }
        lines += picture;
    }
    return lines;
}

// The handlers capture this, so the observer has to outlive the subscriptions it keeps in
// m_events. They are attached to the service current at construction; the counts in the lines are
// asked of whichever service is current when an event fires.
WorldObserver::WorldObserver(Transcript& transcript) : m_transcript(transcript) {
    RealtimeEvents& events = Realtime::Service().events();
    m_events.push_back(events.joinedRoom.Subscribe([this] {
        RealtimeService& service = Realtime::Service();
        // Joining an empty room lists no others, so the line ends in "1 player"; with one other
        // there it reads "2 players".
        RoomLine("room " + UI::Quote(service.CurrentRoomName()) + " joined, " +
                 Players(service.PlayerListOthers().size() + 1));
    }));
    m_events.push_back(events.playerEnteredRoom.Subscribe([this](const RealtimePlayer& p) {
        RoomLine("player " + UI::Quote(p.nickName) + " entered, " +
                 Players(Realtime::Service().PlayerListOthers().size() + 1));
    }));
    m_events.push_back(events.playerLeftRoom.Subscribe([this](const RealtimePlayer& p) {
        RoomLine("player " + UI::Quote(p.nickName) + " left, " +
                 Players(Realtime::Service().PlayerListOthers().size() + 1));
    }));
    m_events.push_back(events.leftRoom.Subscribe([this] { RoomLine("room left"); }));
    // Another visitor's phone prop, as their selfie pose shows it to the room.
    m_events.push_back(PlayerSelfie::mobileChanged().Subscribe([this](PlayerSelfie& avatar, bool shown) {
        const NetworkView* view = avatar.GetComponent<NetworkView>();
        // The local avatar raises the same event for its own phone, which is left out, as is an
        // avatar without a network view, since it has no owner to name.
        if (view == nullptr || view->IsMine()) {
            return;
        }
        // The actor number stands in until a plate with a non-empty name is found, so the line
        // still tells who it was: actor 3 without a plate is written as "player 3".
        std::string name = "player " + std::to_string(view->ownerActorNumber());
        if (const auto* look = avatar.GetComponent<AvatarAppearanceHandler>();
            look && !PlateName(*look).empty()) {
            name = PlateName(*look);
        }
        RoomLine("player " + UI::Quote(name) + (shown ? " shows the phone" : " puts the phone away"));
    }));
}

void WorldObserver::RoomLine(const std::string& what) {
    m_transcript.Line(what);
}

}  // namespace Expo::Runner
