// The UI model of the headless engine: UI elements as components on game objects,
// views with animated show and hide, popup templates, the scene-loader component and
// the visible-UI dump. Namespace Expo::Platform::UI.
//
//   ui/rect.h          Screen, RectTransform, Canvas, CanvasGroup
//   ui/elements.h      Text, Image, RawImage, Button, Toggle, ToggleGroup, InputField,
//                      ScrollRect, Selectable, EventSystem, LayoutGroup
//   ui/view.h          UIView and its states
//   ui/popup.h         PopupTemplates, UIPopup
//   ui/scene_loader.h  SceneLoader
//   ui/dump.h          DumpVisibleUI, FindUIObject/FindUIElement, PathOf
//   ui/screen_layout.h canvases in drawing order, screen rectangles, pointer hit test
//   ui/build.h         helpers that build UI objects in code
#pragma once

#include "platform/ui/build.h"
#include "platform/ui/dump.h"
#include "platform/ui/elements.h"
#include "platform/ui/popup.h"
#include "platform/ui/rect.h"
#include "platform/ui/scene_loader.h"
#include "platform/ui/screen_layout.h"
#include "platform/ui/view.h"
