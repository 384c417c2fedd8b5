/*
 * Turns scene events, popup state and stream events into transcript lines. Scene lines come
 * straight from the subscriptions made in the constructor. Popups are polled instead: at the end
 * of a frame CheckPopups compares those on screen with m_shown and reports the differences.
 * CheckStreams runs in the same hook but only subscribes to players it has not met; their lines
 * come later from the players' own events. The handlers capture this, so none may run after the
 * observer is gone.
 */
#include "runner/observer.h"
#include "platform/ui/format.h"

#include <algorithm>

#include "platform/media.h"
#include "platform/ui.h"

namespace Expo::Runner {

using namespace Expo::Platform;

namespace {

// A popup that has begun to hide no longer counts, so its dismissal is reported when hiding
// starts, not when it ends.
bool IsShowing(const UI::UIPopup& popup) {
    return !popup.IsDestroyed() && !popup.gameObject().IsDestroyPending() && popup.isShownInDump() &&
           !popup.isHiding() && UI::IsVisible(popup.gameObject());
}

}  // namespace

bool AnyViewAnimating() {
    for (UI::UIView* view : FindObjectsOfType<UI::UIView>(true)) {
        if ((view->isShowing() || view->isHiding()) && !view->gameObject().IsDestroyPending()) {
            return true;
        }
    }
    return false;
}

Observer::Observer(Engine& engine, Transcript& transcript) : m_transcript(transcript) {
    m_loaded = SceneManager::sceneLoaded().Subscribe([this](Scene scene, LoadSceneMode mode) {
        const bool additive = mode == LoadSceneMode::Additive;
        if (additive) {
            m_additive.push_back(scene.name());
        } else {
            m_additive.clear();  // A single load replaced every other scene.
        }
        m_transcript.SceneLoaded(scene.name(), additive);
    });
    m_unloaded = SceneManager::sceneUnloaded().Subscribe([this](Scene scene) {
        // Only names still in m_additive give an unload line, so scenes forgotten by a single load
        // stay silent. A scene loaded twice has two entries, and each unload removes one.
        auto it = std::find(m_additive.begin(), m_additive.end(), scene.name());
        if (it != m_additive.end()) {
            m_additive.erase(it);
            m_transcript.SceneUnloaded(scene.name());
        }
    });
    m_loadFailed =
        SceneManager::sceneLoadFailed().Subscribe([this](const std::string& scene, const std::string& why) {
            m_transcript.Line("scene " + UI::Quote(scene) + " could not be loaded: " + why);
        });
    m_endOfFrame = engine.AddEndOfFrameHook([this] {
        CheckPopups();
        CheckStreams();
    });
}

Observer::~Observer() = default;

void Observer::CheckStreams() {
    std::erase_if(m_streams, [](const Watched& w) { return !w.player; });
    for (StreamingMediaPlayer* player : FindObjectsOfType<StreamingMediaPlayer>(true)) {
        // Subscribing again to a known player would write its lines twice.
        if (std::any_of(m_streams.begin(), m_streams.end(),
                        [&](const Watched& w) { return w.player.get() == player; })) {
            continue;
        }
        Watched w;
        w.player = Ref<StreamingMediaPlayer>(player);
        w.playing = player->firstFrameShown.Subscribe(
            [this](StreamingMediaPlayer& p) { m_transcript.Line("stream playing " + UI::Quote(p.path())); });
        w.failed = player->errorReceived.Subscribe([this](StreamingMediaPlayer& p, const std::string& why) {
            m_transcript.Line("stream failed " + UI::Quote(p.path()) + ": " + why);
        });
        m_streams.push_back(std::move(w));
    }
}

void Observer::CheckPopups() {
    // Dismissals first, in the order the popups appeared.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        UI::UIPopup* popup = it->popup.get();
        if (popup == nullptr || !IsShowing(*popup)) {
            // The title comes from the stored copy because the popup itself may already be
            // destroyed.
            m_transcript.PopupClosed(it->title);
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    for (UI::UIPopup* popup : FindObjectsOfType<UI::UIPopup>(true)) {
        if (!IsShowing(*popup)) {
            continue;
        }
        const std::string title = UI::Text::StripMarkup(popup->title());
        const std::string message = UI::Text::StripMarkup(popup->message());
        auto known = std::find_if(m_shown.begin(), m_shown.end(),
                                  [&](const Shown& s) { return s.popup.get() == popup; });
        if (known == m_shown.end()) {
            m_shown.push_back({Ref<UI::UIPopup>(popup), title, message});
            m_transcript.PopupShown(title, message);
        } else if (known->title != title || known->message != message) {
            // The same popup was given new words while it stayed up.
            known->title = title;
            // Storing the new words keeps the next frame from reporting them again, and the later
            // dismissal names the latest title.
            known->message = message;
            m_transcript.PopupShown(title, message);
        }
    }
}

}  // namespace Expo::Runner
