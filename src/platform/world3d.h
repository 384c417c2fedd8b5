// The 3D components of the headless engine: colliders and trigger contacts,
// character capsules, animators, materials and renderers, cameras and render
// targets, audio sources. Simple and exact; nothing is rendered or heard.
//
//   world3d/texture.h   Color, Texture, Texture2D, Sprite
//   world3d/physics.h   Collider kinds, Rigidbody, CharacterController, Physics
//   world3d/animator.h  Animator
//   world3d/material.h  Material, Renderer
//   world3d/mesh.h      MeshFilter: the simple parts an object is drawn with
//   world3d/camera.h    Camera, RenderTexture, screen capture
//   world3d/audio.h     AudioClip, AudioSource, AudioListener
#pragma once

#include "platform/world3d/animator.h"
#include "platform/world3d/audio.h"
#include "platform/world3d/camera.h"
#include "platform/world3d/material.h"
#include "platform/world3d/mesh.h"
#include "platform/world3d/physics.h"
#include "platform/world3d/texture.h"
