// "Menu Scene", the lobby: the schedule lists, the exhibitor directory and its
// zones, the countdowns, seminar reminders, push reminders, music and sharing.
//
// Controls by name (visitor scripts tap these):
//   main menu      ExteriorButton, TovanZoneButton, StartTourButton, SpecialEventsButton,
//                  WebinarsButton, ConcertsButton, DirectoryButton, ZonesButton,
//                  RemindersButton, ShareAppButton, SharePhotoButton, LogoutButton,
//                  MusicOnToggle, MusicOffToggle
//   panels         SpecialEventsPanel, SeminarPanel, ConcertPanel, DirectoryPanel, ZonePanel,
//                  ReminderPanel, each closed by <Panel>CloseButton
//   special events SpecialEventList (items named after the event), AttendSpecialEventButton
//   seminars       WebinarDayList (days, each with its halls), SeminarList (items named after
//                  the seminar, each a tick box), RemindMeButton; LiveWebinarList,
//                  LiveWebinarTitle, LiveWebinarDetails, SpeakerList, SpeakerBio, JoinWebinarButton
//   concerts       ConcertDayList, ConcertList, ListenConcertButton
//   directory      SearchField, ExhibitorList (entries named after the company)
//   zones          one toggle per zone (MadeInBangladeshToggle, ...), ZoneImage, EnterZoneButton
//   messages       NoDataMessage, JoinEventMessage, ReminderPopup, ExhibitorConfirmation
//                  (VisitExhibitorButton, CancelVisitButton), each with an OK button
//   countdowns     WebinarCountdown, ConcertCountdown; reminders ReminderList, ReminderTicker
#pragma once

namespace Expo::Scenes {

inline constexpr const char* kMenuScene = "Menu Scene";

void RegisterMenuScene();  // Registers the scene's builder with the current engine.

}  // namespace Expo::Scenes
