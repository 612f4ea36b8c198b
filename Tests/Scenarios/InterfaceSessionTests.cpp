/*
 * Runs the built game as a separate headless process, feeds it a script of presses and checks what
 * it reports. A Session collects script lines, Run writes them to a file and waits for the program
 * to end, and only then do Dumps, Errors and the preferences file hold results. ObjectAt, Active
 * and FieldOf pick single values out of a dump. One test walks through the screens and compares a
 * dump after each stage; the other expects a press to be refused with a reason and a line number.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Reflect/JsonFields.h"
#include "Support/TestWorld.h"

// A player's session through the real program, every step a press on the interface.
namespace {

constexpr const char* Welcome = "Game Interface/Welcome";
constexpr const char* AcceptTerms = "Game Interface/Welcome/Welcome Card/Accept Terms";
constexpr const char* ContinueFromWelcome = "Game Interface/Welcome/Welcome Card/Continue";
constexpr const char* MainMenu = "Game Interface/Main Menu";
constexpr const char* NewGame = "Game Interface/Main Menu/Safe Area/Buttons/New Game";
constexpr const char* Display = "Game Interface/Heads-Up Display";
constexpr const char* PhaseReadout = "Game Interface/Heads-Up Display/Safe Area/Phase";
constexpr const char* ArmorReadout = "Game Interface/Heads-Up Display/Safe Area/Armor";
constexpr const char* PauseButton = "Game Interface/Heads-Up Display/Safe Area/Pause";
constexpr const char* PausePanel = "Game Interface/Pause";
constexpr const char* SettingsFromPause = "Game Interface/Pause/Safe Area/Settings";
constexpr const char* Resume = "Game Interface/Pause/Safe Area/Resume";
constexpr const char* SettingsPanel = "Game Interface/Settings";
constexpr const char* VolumeSlider = "Game Interface/Settings/Safe Area/Card/Volume Slider";
constexpr const char* VolumeValue = "Game Interface/Settings/Safe Area/Card/Volume Value";
constexpr const char* Vibration = "Game Interface/Settings/Safe Area/Card/Vibration";
constexpr const char* CloseSettings = "Game Interface/Settings/Safe Area/Card/Close";

// The script, preferences, dump and error output share this Session's own folder, so a new Session
// does not pick up terms accepted in another.
struct Session {
  TestSupport::TempFolder folder;
  std::string script;

  // One call adds exactly one script line; the line numbers expected in the second test depend on
  // this.
  void Line(const std::string& line) { script += line + "\n"; }
  // The quotes keep a path with spaces, such as Game Interface/Main Menu, together as one
  // argument.
  void Press(const char* path) { Line(std::string("press \"") + path + "\""); }
  // Writes a single command however many paths it gets, and each such command yields one entry in
  // Dumps.
  void Dump(std::initializer_list<const char*> paths) {
    std::string line = "dump";
    for (const char* p : paths) line += std::string(" \"") + p + "\"";
    Line(line);
  }
  int Run() {
    std::filesystem::path scriptFile = folder.Write("session.txt", script);
    std::string command = std::string(HARROWMARK_BIN_DIR) + "/harrowmark --headless --assets '" +
                          HARROWMARK_SOURCE_ASSETS + "' --prefs '" + Preferences().string() + "' --script '" +
                          scriptFile.string() + "' --dump '" + (folder.path / "dump.jsonl").string() + "' 2>'" +
                          (folder.path / "stderr.txt").string() + "'";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be unpacked first.
    // A program ended by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path Preferences() const { return folder.path / "prefs.json"; }
  // Reads one JSON document per line, in script order. If the program wrote no dump file the list
  // is empty, which the size check in the test catches.
  std::vector<Engine::Json> Dumps() const {
    std::ifstream in(folder.path / "dump.jsonl");
    std::vector<Engine::Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Engine::Json::parse(line));
    return lines;
  }
  std::string Errors() const {
    std::ifstream in(folder.path / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// Returns a reference into dump, so the dump has to outlive it. When the path is absent the
// failure is recorded without stopping the test, and the static null value gives the reference
// something lasting to point to.
const Engine::Json& ObjectAt(const Engine::Json& dump, const std::string& path) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return o;
  static const Engine::Json missing;
  ADD_FAILURE() << "no " << path << " in the dump";
  return missing;
}

bool Active(const Engine::Json& dump, const std::string& path) { return ObjectAt(dump, path).value("activeInHierarchy", false); }

// Takes the first component of the given type and returns a copy of the field. With no such
// component it records a failure and returns null.
Engine::Json FieldOf(const Engine::Json& dump, const std::string& path, const std::string& type, const std::string& field) {
  for (const auto& c : ObjectAt(dump, path)["components"])
    if (c["type"] == type) return c["fields"][field];
  ADD_FAILURE() << "no " << type << " on " << path;
  return {};
}

}  // namespace

TEST(InterfaceSession, APlayerGoesThroughEveryScreenByPressing) {
  Session s;
  s.Line("frames 2");
  // The numbers at the line ends are the indexes into dumps used below, so a Dump added in between
  // shifts the later ones.
  s.Dump({Welcome, MainMenu, ContinueFromWelcome});                        // 0
  s.Press(AcceptTerms);
  s.Press(ContinueFromWelcome);
  s.Dump({Welcome, MainMenu});                                             // 1
  s.Press(NewGame);
  s.Line("frames 10");
  s.Dump({MainMenu, Display, PhaseReadout, ArmorReadout});                 // 2
  s.Press(PauseButton);
  s.Dump({Display, PausePanel});                                           // 3
  s.Press(SettingsFromPause);
  s.Press(VolumeSlider);  // at its centre: half volume
  s.Press(Vibration);
  s.Dump({SettingsPanel, VolumeValue, Vibration, VolumeSlider});           // 4
  s.Press(CloseSettings);
  s.Dump({SettingsPanel, PausePanel});                                     // 5
  s.Press(Resume);
  s.Line("frames 3");
  s.Dump({PausePanel, Display});                                           // 6
  ASSERT_EQ(s.Run(), 0) << s.Errors();

  auto dumps = s.Dumps();
  // Has to be an ASSERT: the checks below index up to dumps[6], which would be out of bounds in a
  // shorter list.
  ASSERT_EQ(dumps.size(), 7u);
  for (const auto& d : dumps)
    for (const auto& entry : d["log"]) EXPECT_NE(entry["level"], "error") << entry.dump();

  EXPECT_TRUE(Active(dumps[0], Welcome));
  EXPECT_FALSE(Active(dumps[0], MainMenu));
  EXPECT_EQ(FieldOf(dumps[0], ContinueFromWelcome, "Button", "state"), "Disabled");
  EXPECT_EQ(FieldOf(dumps[0], ContinueFromWelcome, "LayoutRect", "screenWidth"), 420.0);

  EXPECT_FALSE(Active(dumps[1], Welcome));
  EXPECT_TRUE(Active(dumps[1], MainMenu));

  EXPECT_FALSE(Active(dumps[2], MainMenu));
  EXPECT_TRUE(Active(dumps[2], Display));
  EXPECT_EQ(FieldOf(dumps[2], PhaseReadout, "TextLabel", "text"), "PHASE 1");
  EXPECT_EQ(FieldOf(dumps[2], ArmorReadout, "TextLabel", "text"), "ARMOR 100");

  EXPECT_TRUE(Active(dumps[3], PausePanel));
  // The heads-up display stays active under the pause panel; the stopped game shows in the time
  // scale of 0 instead.
  EXPECT_TRUE(Active(dumps[3], Display));
  EXPECT_EQ(dumps[3]["timeScale"], 0.0);

  EXPECT_TRUE(Active(dumps[4], SettingsPanel));
  EXPECT_EQ(FieldOf(dumps[4], VolumeValue, "TextLabel", "text"), "50%");
  EXPECT_EQ(FieldOf(dumps[4], VolumeSlider, "Slider", "value"), 0.5);
  // A single press turned it off, so the toggle starts switched on with fresh preferences.
  EXPECT_EQ(FieldOf(dumps[4], Vibration, "Toggle", "isOn"), false);

  EXPECT_FALSE(Active(dumps[5], SettingsPanel));
  EXPECT_TRUE(Active(dumps[5], PausePanel));

  EXPECT_FALSE(Active(dumps[6], PausePanel));
  EXPECT_TRUE(Active(dumps[6], Display));
  EXPECT_EQ(dumps[6]["timeScale"], 1.0);

  // Closing the settings wrote them to the file.
  std::ifstream in(s.Preferences());
  // The program has already exited, so this reads what it left on disk and not what it held in
  // memory.
  Engine::Json stored = Engine::Json::parse(in);
  EXPECT_EQ(stored["floats"]["SoundVolume"], 0.5);
  // The toggle is stored as an integer, 0 for off, and the terms accepted at the start of the
  // session are in the same file as 1.
  EXPECT_EQ(stored["ints"]["Vibration"], 0);
  EXPECT_EQ(stored["ints"]["TermsAccepted_v1"], 1);
}

TEST(InterfaceSession, ACoveredOrDisabledControlIsNotPressed) {
  // The presses in before must all succeed, since they only set the scene; if one were refused,
  // the message would name that control and line instead of the target's.
  struct Case {
    std::vector<const char*> before;
    const char* target;
    const char* reason;
  };
  const Case cases[] = {
      {{}, ContinueFromWelcome, "it is disabled"},
      {{}, NewGame, "the object is not active"},
      // The settings panel lies over the pause screen.
      {{AcceptTerms, ContinueFromWelcome, NewGame, PauseButton, SettingsFromPause}, Resume,
       "it is covered by Game Interface/Settings"},
  };
  for (const Case& c : cases) {
    Session s;
    s.Line("frames 2");
    for (const char* path : c.before) s.Press(path);
    s.Press(c.target);
    s.Line("dump");
    // A refused press has to end the program with exit code 2, so a script cannot miss its target
    // and still report success.
    EXPECT_EQ(s.Run(), 2) << c.target;
    std::string errors = s.Errors();
    EXPECT_NE(errors.find(std::string("press \"") + c.target + "\" not pressed: " + c.reason), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("session.txt:" + std::to_string(c.before.size() + 2) + ":"), std::string::npos) << errors;
  }
}
