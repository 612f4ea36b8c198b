#pragma once
#include "Engine/Math/Vec2.h"
#include "Engine/Platform/PointerFingers.h"

namespace Engine {

// A desktop player's hands as touches: the left mouse button is one finger that goes down,
// moves and lifts with the cursor; a held key is a second finger resting on the fire side
// of the screen, so the player can aim with the mouse while firing. Cursor positions come in
// window coordinates (origin top-left, y down, in the window system's units, which differ
// from pixels on high-density screens) and become screen pixels (origin bottom-left, y up),
// kept on the screen as a finger would be.
class PointerTouch {
 public:
  // The two pointers; each gets the lowest free finger id as it goes down, so the mouse pressed
  // first is finger 0 and the key pressed while it is held finger 1.
  static constexpr int MouseFinger = 0;
  static constexpr int KeyFinger = 1;
  // Where the key's finger rests, as fractions of the screen: the middle of the left half.
  static constexpr float KeyFingerX = 0.25f;
  static constexpr float KeyFingerY = 0.5f;

  explicit PointerTouch(TouchInput& touch) : fingers(touch) {}

  void SetGeometry(Vec2 windowSize, Vec2 screenPixels);
  Vec2 ToScreen(Vec2 cursor) const;

  void MouseButton(bool down, Vec2 cursor);
  void MouseMove(Vec2 cursor);
  void FireKey(bool down);
  // The window lost focus: the world cancels every touch, and buttons still held down count
  // as released, so nothing is stuck once the player comes back.
  void ReleaseAll();

  bool MouseHeld() const { return mouseHeld; }
  bool KeyHeld() const { return keyHeld; }

 private:
  PointerFingers fingers;
  Vec2 window{1.0f, 1.0f};
  Vec2 screen{1.0f, 1.0f};
  bool mouseHeld = false;
  bool keyHeld = false;
};

}  // namespace Engine
