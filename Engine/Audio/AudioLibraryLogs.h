#pragma once

namespace Engine {

// The sound libraries print their own lines to the terminal while looking for a device: on a
// machine without sound, eight from ALSA and one from OpenAL before the engine's single "no
// sound" warning. This quiets them where they allow it (OpenAL through its documented log
// level, ALSA through its error handler), unless the user asked for OpenAL's log by setting
// ALSOFT_LOGLEVEL, which then brings ALSA's back too. Call before the first device is opened;
// calling it again does nothing more.
void QuietAudioLibraryLogs();

}  // namespace Engine
