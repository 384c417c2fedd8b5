// The headless component engine: game objects with components and lifecycle
// callbacks, weak handles, notifications, delayed calls, tasks across frames,
// scenes and the frame loop.
//
//   engine/ref.h        Object, Ref<T>
//   engine/event.h      Event<Args...>, Subscription
//   engine/time.h       Time, clocks (virtual, real, fast-forward)
//   engine/task.h       Task, Coroutine, NextFrame/Seconds/EndOfFrame/Until/While/AwaitCallback
//   engine/component.h  Component and its lifecycle rules
//   engine/object.h     GameObject, Transform, Template/Instantiate, Destroy, Find*
//   engine/scene.h      Scene, SceneManager, AsyncOperation
//   engine/runtime.h    Engine, the frame order, I/O sources, the main-thread queue
//
// Raising an event snapshots its listeners; delayed calls and tasks hold a weak
// owner and do nothing once it is gone; a task's end state is explicit; tasks are
// resumed by the loop only, never from inside a wait.
//
// Naming: read-only properties keep the lowercase names client code expects
// (gameObject(), deltaTime(), isDone()); operations are PascalCase.
#pragma once

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/guard.h"
#include "platform/engine/holder.h"
#include "platform/engine/object.h"
#include "platform/engine/ref.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"
