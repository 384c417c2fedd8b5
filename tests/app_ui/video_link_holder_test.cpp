/*
 * Checks the holder that carries the chosen video link and its event name from one scene to the
 * next. A selection method copies one of the stored links into videoLink and sets the matching
 * label. The holder is also a single shared instance, so the later tests load scenes and replace
 * the engine to see which object Instance() returns.
 */
#include "media/VideoLinkHolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Expo::Platform;
using Zelvo::Project::Scripts::Video_Player_Scene::VideoLinkHolder;

// Needs a live Engine, which owns the created object; the reference is good only as long as that
// engine.
VideoLinkHolder& NewHolder() {
    return GameObject::Create("VideoLinkHolder").AddComponent<VideoLinkHolder>();
}

TEST(VideoLinkHolder, EachSelectionCopiesItsLinkAndLabel) {
    Engine engine;
    VideoLinkHolder& holder = NewHolder();
    holder.selectedSpecialEventLink = "https://v/special";
    holder.selectedWebinarLink = "https://v/webinar";
    holder.selectedConcertLink = "https://v/concert";
    const struct {
        std::function<void()> select;
        const char* link;
        const char* label;
    } cases[] = {
        {[&] { holder.SetSelectedSpecialEventLink(); }, "https://v/special", "Special Event"},
        {[&] { holder.SetSelectedWebinarLink(); }, "https://v/webinar", "Webinar"},
        {[&] { holder.SetSelectedConcertLink(); }, "https://v/concert", "Concert"},
    };
    // The cases share one holder, so each selection also has to overwrite the link and label left
    // by the one before.
    for (const auto& c : cases) {
        c.select();
        EXPECT_EQ(holder.videoLink, c.link);
        EXPECT_EQ(holder.eventName, c.label);
    }
    // An empty selection is copied as it is; the live-streaming scene copes with it.
    holder.selectedWebinarLink.clear();
    holder.SetSelectedWebinarLink();
    EXPECT_EQ(holder.videoLink, "");
    EXPECT_EQ(holder.eventName, "Webinar");
}

TEST(VideoLinkHolder, SecondHolderRemovesItselfAndEarlierLinksSurviveSceneLoads) {
    Engine engine;
    // Every load of this scene builds another holder, which is how the duplicate arises on the
    // second visit.
    SceneManager::Register("Menu Scene", [](Scene) { NewHolder(); });
    SceneManager::Register("Other", [](Scene) {});
    SceneManager::LoadSceneAsync("Menu Scene");
    ASSERT_TRUE(engine.RunUntil([] { return VideoLinkHolder::Instance() != nullptr; }, 10));
    VideoLinkHolder* first = VideoLinkHolder::Instance();
    first->selectedConcertLink = "https://v/concert";

    SceneManager::LoadSceneAsync("Other");
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "Other"; }, 10));
    SceneManager::LoadSceneAsync("Menu Scene");
    ASSERT_TRUE(engine.RunUntil([] { return SceneManager::GetActiveScene().name() == "Menu Scene"; }, 10));
    // One more frame lets the removal of the duplicate finish before the holders are counted.
    engine.RunFrame(0.02);

    EXPECT_EQ(VideoLinkHolder::Instance(), first);
    EXPECT_EQ(FindObjectsOfType<VideoLinkHolder>().size(), 1u);
    EXPECT_EQ(first->selectedConcertLink, "https://v/concert");
}

TEST(VideoLinkHolder, InstanceIsEmptyOnceItsObjectIsGone) {
    {
        Engine engine;
        NewHolder();
        EXPECT_NE(VideoLinkHolder::Instance(), nullptr);
    }
    // The first engine took its holder with it. Instance() must read as null here, not as a
    // pointer to the destroyed object, and a new holder must be able to take the place.
    Engine fresh;
    EXPECT_EQ(VideoLinkHolder::Instance(), nullptr);
    VideoLinkHolder& next = NewHolder();
    EXPECT_EQ(VideoLinkHolder::Instance(), &next);
}

}  // namespace
