// Damaged values from data files and from console and script commands: each is logged once with
// its file and field (or command and argument) and clamped into its declared range, or refused
// with the value before kept. One row for each case the review found accepted without a word.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DREV/base/ValueRange.h"
#include "DREV/call/ArgumentBuffer.h"
#include "DREV/console/Console.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/script/ScriptSystem.h"
#include "DREV/stream/XMLLoader.h"
#include "DREV/stream/XMLWriter.h"
#include "audio/AudioConfig.h"
#include "common/TempDir.h"
#include "graphics/effects/Sun.h"
#include "graphics/particles/ColorStream.h"
#include "graphics/particles/Emitter.h"
#include "graphics/particles/ParticleSystem.h"
#include "graphics/terrain/HeightMap.h"
#include "gui/GuiSystem.h"
#include "gui/WidgetComp.h"
#include "gui/widgets/ComboBox.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToolBase.h"
#include "network/TcpSocket.h"
#include "network/UdpSocket.h"
#include "network/session/NetAdvert.h"
#include "physics/PhysicsComp.h"
#include "physics/PhysicsDrev.h"
#include "physics/PhysicsSettings.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SoundTypes.h"

using namespace DREV;
using drevtest::ReadFile;

namespace {

// The temporary stream closes at the end of the statement, so the text is written out before a
// caller opens the file again; earlier content is replaced.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Writes object's fields to path, puts text in place of one field's value ("Gravity/y" names a
// part of a structured field) and reads the file back into object.
template <class T>
void ReadDamaged(T& object, const std::string& path, const std::string& field, const std::string& text) {
  auto record = [&](Stream& stream) {
    if (stream.StartElement("serializable", nullptr, false, 4, &object)) {
      object.Serialize(stream);
      stream.EndElement("serializable", false);
    }
  };
  {
    XMLWriter writer(path);
    record(writer);
    writer.Close();
  }
  std::string xml = ReadFile(path);
  // Walks the parts of field, each search starting where the last one ended: for "Gravity/y" it
  // finds Gravity first (slash at 7), then the first y after it (from 8), and stops when from
  // reaches 10, past the length 9. A field is found only if name is the last attribute of its tag.
  size_t at = 0;
  size_t from = 0;
  while (from <= field.size()) {
    size_t slash = field.find('/', from);
    if (slash == std::string::npos) slash = field.size();
    const std::string open = "name=\"" + field.substr(from, slash - from) + "\">";
    at = xml.find(open, at);
    // Leaves this function only: the test is marked failed, and the caller still goes on to return
    // the object's value.
    ASSERT_NE(at, std::string::npos) << field << " in\n" << xml;
    at += open.size();
    from = slash + 1;
  }
  // Replaces everything up to the next tag, so an empty text leaves an empty element. Of several
  // fields with the same name, only the first is damaged.
  xml.replace(at, xml.find('<', at) - at, text);
  WriteText(path, xml);
  XMLLoader loader(path);
  record(loader);
  loader.Close();
}

std::vector<std::string> LogLinesSince(uint32_t since) {
  std::vector<std::string> lines;
  for (const ConsoleLine& l : Console::Instance().DisplayLines(Console::kDisplayLines))
    if (l.id >= since) lines.push_back(l.message);
  return lines;
}

int CountWith(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(text) != std::string::npos;
  return n;
}

// A sound file whose header claims 1 GB of 8-channel 24-bit samples (715 MB once decoded), the
// bytes there but never written (a sparse file).
void WriteHugeWave(const std::string& path) {
  const uint32_t claim = 1u << 30;
  std::string h = "RIFF";
  // RIFF numbers go low byte first, whatever the machine's byte order: u32(16) appends the hex
  // bytes 10 00 00 00.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) h += char((v >> (8 * i)) & 0xFF);
  };
  auto u16 = [&](uint16_t v) {
    h += char(v & 0xFF);
    h += char(v >> 8);
  };
  // The RIFF size leaves out its own first 8 bytes: the header is 44 bytes long, so 44 - 8 = 36
  // are added to the sample bytes.
  u32(claim + 36);
  h += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(8);
  u32(44100);
  // Bytes per second: 8 channels of 3 bytes make a 24-byte frame. The next 24 is that frame size,
  // the one after it the bits per sample.
  u32(44100 * 24);
  u16(24);
  u16(24);
  h += "data";
  u32(claim);
  WriteText(path, h);
  // Grows the file to the size its header claims, so that it cannot be refused merely for being
  // cut short.
  std::filesystem::resize_file(path, uintmax_t(claim) + h.size());
}

class CheckedValues : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<drevtest::InFolder>(DREV_DATA_DIR);
    ArgumentBuffer::Allocate(8);
  }
  std::string File(const std::string& name) { return dir.File(name); }
  static double Run(const std::string& line) {
    Console::Instance().Execute(line);
    return 0;
  }

  drevtest::TempDir dir;
  std::unique_ptr<drevtest::InFolder> folder;
};

// One damaged value and its expected outcome. damage runs twice for each row, so it must give the
// same answer both times; a null logged skips the log check.
struct Row {
  const char* what;
  std::function<double()> damage;  // feeds the damaged value; answers what was kept
  double kept;
  const char* logged;  // what the one log line says (after the file or command)
};

// gui, physics and sun have to live through all the rows, because console and script commands act
// on them, and state left by one row is seen by the next. Objects read from files are created
// afresh in each call.
TEST_F(CheckedValues, DamagedValuesAreLoggedOnceAndClampedOrRefused) {
  GuiSystem gui;
  PhysicsDrev physics;
  Sun sun;
  sun.Setup();
  ScriptSystem& scripts = ScriptSystem::Instance();
  scripts.Init();
  auto lua = [&](const std::string& code) {
    const std::string path = File("case.lua");
    WriteText(path, code);
    scripts.RunFile(path);
  };
  const Row rows[] = {
      {"mass -3",
       [&] {
         PhysicsComp c;
         ReadDamaged(c, File("mass.xml"), "MassVal", "-3");
         return double(c.GetMass());
       },
       1, "MassVal -3 is outside 0 .. 1000000; refused, keeping 1"},
      {"negative damping",
       [&] {
         PhysicsSettings p;
         ReadDamaged(p, File("damping.xml"), "PhysicsCompDampeningForce", "-5");
         // Load gets the same damaged file again, so the value is met twice in one call and four
         // times in the row, still with one log line.
         p.Load(File("damping.xml"));
         return double(p.PhysicsCompDampeningForce);
       },
       0, "PhysicsCompDampeningForce -5 is outside 0 .. 1000; clamped to 0"},
      {"gravity -1e30",
       [&] {
         PhysicsSettings p;
         // The logged number is the float nearest to -1e30, hence its extra digits.
         ReadDamaged(p, File("gravity.xml"), "Gravity/y", "-1e30");
         p.Load(File("gravity.xml"));
         return double(p.Gravity.y);
       },
       -10000, "Gravity.y -1.00000002e+30 is outside -10000 .. 10000; clamped to -10000"},
      {"PhysRate \"abc\" typed",
       [&] {
         Run("PhysRate 3");
         Run("PhysRate \"abc\"");
         return double(physics.PhysRate);
       },
       3, nullptr},  // the console's line reader refuses it, on every line
      {"PhysRate \"abc\" from a script",
       [&] {
         // Relies on the 3 set by the row before: physics is shared, so moving or removing that
         // row breaks this one.
         lua("D.PhysRate(\"abc\")");
         return double(physics.PhysRate);
       },
       3, "PhysRate: argument 1 is not a whole number; refused"},
      {"height scale \"abc\"",
       [&] {
         HeightMap h;
         ReadDamaged(h, File("height.xml"), "HeightScale", "abc");
         return double(h.HeightScale);
       },
       1, "HeightScale holds no number; refused, keeping 1"},
      {"combo box item 99 of 3",
       [&] {
         ComboBox c;
         // The allowed range follows the item list: three items make 0 .. 2.
         c.Items = {"a", "b", "c"};
         ReadDamaged(c, File("combo.xml"), "SelectedItem", "99");
         return double(c.SelectedItem);
       },
       0, "SelectedItem 99 is outside 0 .. 2; refused, keeping 0"},
      {"progress nan",
       [&] {
         ProgressBar p;
         // NaN is neither below nor above a limit, so there is no end to clamp it to and it is
         // refused.
         ReadDamaged(p, File("progress.xml"), "Percent", "nan");
         return double(p.GetTarget());
       },
       1, "Percent nan is outside 0 .. 100; refused, keeping 1"},
      {"100000 widgets a row",
       [&] {
         ToolBar t;
         ReadDamaged(t, File("toolbar.xml"), "NumWidgetX", "100000");
         return double(t.NumWidgetX);
       },
       64, "NumWidgetX 100000 is outside 1 .. 64; clamped to 64"},
      {"volume -100000",
       [&] {
         AudioConfig a;
         ReadDamaged(a, File("volume.xml"), "SoundVolume", "-100000");
         return double(a.SoundVolume);
       },
       0, "SoundVolume -100000 is outside 0 .. 255; clamped to 0"},
      {"roll-off nan",
       [&] {
         AudioConfig a;
         ReadDamaged(a, File("rolloff.xml"), "RollOff", "nan");
         return double(a.RollOff);
       },
       1, "RollOff nan is outside 0 .. 10; refused, keeping 1"},
      {"emit rate 1e30",
       [&] {
         Emitter e;
         ReadDamaged(e, File("emitter.xml"), "EmitRate", "1e30");
         return double(e.EmitRate);
       },
       100000, "EmitRate 1.00000002e+30 is outside 0 .. 100000; clamped to 100000"},
      {"particle maximum 4e9",
       [&] {
         ParticleSystem p;
         // 4000000000 exceeds a signed 32-bit integer but fits an unsigned one, and the log must
         // show it unwrapped.
         ReadDamaged(p, File("system.xml"), "maxParticles", "4000000000");
         return double(p.maxParticles);
       },
       100000, "maxParticles 4000000000 is outside 0 .. 100000; clamped to 100000"},
      {"nan key time",
       [&] {
         ColorStream c;
         c.ColorKeys = {ColorKey{}, ColorKey{}};
         c.ColorKeys[1].Time = 0.5f;
         // The first Time in the file belongs to key 0, so that key gets the NaN, not the one set
         // to 0.5.
         ReadDamaged(c, File("stream.xml"), "Time", "nan");
         return double(c.ColorKeys.at(0).Time);
       },
       0, "Time nan is outside 0 .. 1000000; refused, keeping 0"},
      {"a wave file claiming 1 GB",
       [&] {
         WriteHugeWave(File("huge.wav"));
         plat::PcmData pcm;
         int error = 0;
         const bool decoded = plat::DecodeSoundFile(File("huge.wav"), false, &pcm, &error);
         return decoded ? double(pcm.samples.size()) : double(error);
       },
       plat::SOUND_ERR_FILE_BAD, nullptr},  // the loader logs the file with this error
      {"SetLightTime(2^31)",
       [&] {
         // The sun is shared, so its mode is set before each try. 2^31 is 2147483648, one more
         // than a signed 32-bit integer holds, and shows up in the log as -2147483648.
         sun.SetDayMode(Sun::DAWN);
         lua("D.SetLightTime(2^31)");
         return double(sun.GetDayMode());
       },
       Sun::DAWN, "SetLightTime: argument 1 -2147483648 is outside 0 .. 6; refused"},
      {"EditMode(99)",
       [&] {
         lua("D.EditMode(99)");
         return double(gui.GetEditMode());
       },
       0, "EditMode: argument 1 99 is outside 0 .. 5; refused"},
      {"window x -1",
       [&] {
         EngineConfig c;
         ReadDamaged(c, File("config.xml"), "WindowX", "-1");
         return double(c.WindowX);
       },
       0, "WindowX -1 is outside 0 .. 16384; clamped to 0"},
      {"UDP port 70000",
       [&] {
         UdpSocket u;
         // Ports out of range are refused and the default stays; the window position above is
         // clamped instead.
         ReadDamaged(u, File("udp.xml"), "PortNumber", "70000");
         return double(u.PortNumber);
       },
       5551, "PortNumber 70000 is outside 1 .. 65535; refused, keeping 5551"},
      {"TCP port -1",
       [&] {
         TcpSocket t;
         ReadDamaged(t, File("tcp.xml"), "PortNumber", "-1");
         return double(t.PortNumber);
       },
       5552, "PortNumber -1 is outside 1 .. 65535; refused, keeping 5552"},
      {"session port 0",
       [&] {
         NetAdvertSettings n;
         ReadDamaged(n, File("netad.xml"), "UDPPort", "0");
         return double(n.UDPPort);
       },
       5551, "UDPPort 0 is outside 1 .. 65535; refused, keeping 5551"},
      {"widget file left empty",
       [&] {
         WidgetComp w;
         // Gives the file a name to be replaced by nothing. The expected size 0 shows that this
         // refusal leaves the field empty and does not bring x.xml back.
         w.WigetFile = "x.xml";
         ReadDamaged(w, File("widgetcomp.xml"), "WigetFile", "");
         return double(w.WigetFile.size());
       },
       0, "WigetFile is empty; refused"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // One past the newest line's id, or 0 for an empty console: with newest id 41 the mark is 42,
    // so lines from earlier rows are not counted.
    const uint32_t mark =
        Console::Instance().DisplayLines(1).empty() ? 0 : Console::Instance().DisplayLines(1).back().id + 1;
    // Twice, as a file loaded again or a script calling in a loop: one line all the same.
    EXPECT_DOUBLE_EQ(r.damage(), r.kept);
    EXPECT_DOUBLE_EQ(r.damage(), r.kept);
    const std::vector<std::string> lines = LogLinesSince(mark);
    // CountWith takes a std::string, which must not be built from a null pointer, so rows without
    // an expected line are skipped.
    if (r.logged) { EXPECT_EQ(CountWith(lines, r.logged), 1) << ::testing::PrintToString(lines); }
  }
  scripts.Close();
}

}  // namespace
