/*
 * Plays a scripted session from the welcome card into a new game, holds a touch to fire, and
 * checks the state the program dumps as JSON. Three dumps are compared: before the touch, two
 * frames into it and thirty frames after it ends. Their order in the script is the order in which
 * the test indexes them, so a dump added or moved there shifts the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Support/HeadlessSession.h"
#include "Support/TestWorld.h"

// A player's first burst of fire through the real program: the shot sound takes a voice.
namespace {

constexpr const char* AcceptTerms = "Game Interface/Welcome/Welcome Card/Accept Terms";
constexpr const char* ContinueFromWelcome = "Game Interface/Welcome/Welcome Card/Continue";
constexpr const char* NewGame = "Game Interface/Main Menu/Safe Area/Buttons/New Game";
constexpr const char* FirstVoice = "[Harrowmark] Game/Voices/Voice 00";
constexpr const char* Flash = "PlayerBase/Turret Yaw/Turret Pitch/Muzzle/Muzzle Flash";

// Returns the fields of the first component of this type on the object at this path. A miss is
// recorded as a failure without stopping the test, and the caller gets a null value.
nlohmann::json Component(const nlohmann::json& dump, const std::string& path, const std::string& type) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      for (const auto& c : o["components"])
        if (c["type"] == type) return c["fields"];
  ADD_FAILURE() << "no " << type << " on " << path;
  return {};
}

TEST(AudioSession, HoldingTheFireRegionPlaysTheShotThroughTheDirector) {
  TestSupport::TempFolder folder;
  // The terms are accepted before Continue is pressed, and only then is New Game pressed. The
  // touch keeps the id 7 from begin to end, so both commands mean the same finger.
  const std::string script = std::string("frames 2\n") + "press \"" + AcceptTerms + "\"\npress \"" +
                             ContinueFromWelcome + "\"\npress \"" + NewGame + "\"\nframes 5\n" +
                             "dump \"" + FirstVoice + "\"\n" +
                             "touch begin 7 200 400\nframes 2\n" +
                             "dump \"" + FirstVoice + "\" \"" + Flash + "\"\n" +
                             "touch end 7\nframes 30\ndump \"" + FirstVoice + "\"\n";
  const std::vector<nlohmann::json> dumps = TestSupport::PlayHeadlessScript(folder, script, "--seed 3");
  // Fatal on a mismatch, because the lines below index all three dumps.
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_FALSE(Component(dumps[0], FirstVoice, "AudioSource")["isPlaying"].get<bool>()) << "silence before firing";
  const nlohmann::json firing = Component(dumps[1], FirstVoice, "AudioSource");
  EXPECT_TRUE(firing["isPlaying"].get<bool>());
  EXPECT_EQ(firing["clip"], "Audio/MachineGunShot");
  EXPECT_EQ(firing["spatialBlend"], 1.0);
  // Stays false if the flash is absent from the dump, so a missing object fails like a hidden one.
  bool flashShows = false;
  for (const auto& o : dumps[1]["objects"])
    if (o["path"] == Flash) flashShows = o["activeSelf"].get<bool>();
  EXPECT_TRUE(flashShows) << "the muzzle flash shows";
  // Half a second after the finger lifts every shot has been cut at its play portion (the
  // voice may meanwhile carry a bullet's impact).
  EXPECT_NE(Component(dumps[2], FirstVoice, "AudioSource")["clip"], "Audio/MachineGunShot");
}

}  // namespace
