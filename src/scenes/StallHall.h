// The stall half of the world: the base scene's category request, pager and analytics,
// and, in each exhibitor hall, one dressed-on-demand stall model per stall slot of the
// hall's content file, with the hall's interaction views.
//
// Hall objects by name (visitor scripts tap these):
//   StallSlots/<slot>      trigger volume, StallBody, Logo256, Logo128, Banner_1..4,
//                          Screen_1..3 (button TvButton), Executive/Male|Female
//   HallCanvas             InteractionButtonView (InteractionButton), InteractionView
//                          (ShareContactButton, ContactShareStatus, MeetingButton, StallChatButton,
//                          InteractionViewCloseButton), ChatWindow (see ChatWindow.h), VideoPlayerView (VideoScreen,
//                          VideoPlayButton, VideoCloseButton, VideoPlayerViewCloseButton)
#pragma once

#include <vector>

#include "platform/engine.h"
#include "scenes/ZoneData.h"

namespace Zelvo::Project::Scripts::Multiplayer {
class MultiplayerReferenceManager;
}

namespace Expo::Scenes {

// The base scene's stall services on `manager`, entered into the hub.
void AddStallServices(Platform::GameObject& manager,
                      Zelvo::Project::Scripts::Multiplayer::MultiplayerReferenceManager& hub);
// A hall's stall models under `slotsParent`, its decorator and its interaction views.
void BuildStallHall(Platform::GameObject& slotsParent, const std::vector<Zones::Placement>& slots);

}  // namespace Expo::Scenes
