// Draws every model of the art contract through the engine's renderer, in each of its
// animations at three moments (its start, 30% and 70% of its length), lit, one cell each, into labelled
// PNG sheets by group (Sheet<Group><n>.png, whole models, about sixteen rows a sheet), and every picture of the
// contract into SheetPictures.png. Each cell is checked: one that shows nothing or only one colour, and a model over
// its triangle budget, fail the run (exit 1) with the cell's name. Needs a display (Xvfb will do). Usage: ContactSheet
// <data folder> <output folder> [file...]   (files: only those rows)
#include <stb_truetype.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DREV/cog/Cog.h"
#include "DREV/cog/CogComposer.h"
#include "DREV/cog/CogManager.h"
#include "DREV/cog/Positional.h"
#include "DREV/engine/EngineConfig.h"
#include "DREV/engine/MainWindow.h"
#include "graphics/GraphicsDrev.h"
#include "graphics/effects/SkyDome.h"
#include "graphics/model/Mesh.h"
#include "graphics/model/Model.h"
#include "graphics/model/SkinModel.h"
#include "graphics/scene/Camera.h"
#include "platform/gfx/ImageFile.h"
#include "tools/art/ArtContract.h"

namespace fs = std::filesystem;
using namespace drevtools::art;
using DREV::Vector3;

namespace {

// kCell is also the size of the window, so one captured back buffer fills one cell without
// scaling.
constexpr int kCell = 160, kLabel = 220, kPad = 4;
constexpr size_t kRowsPerSheet = 16;
// Judge measures every pixel against this grey. If the renderer clears to another colour, empty
// cells will count as covered.
constexpr int kBackground[3] = {128, 128, 128};

// Text from DejaVu Sans, drawn into an RGBA image.
class Font {
 public:
  // stb_truetype keeps pointers into the font data instead of copying it, so mData must stay
  // unchanged for as long as mInfo is used. Copying or moving a loaded Font would break that link.
  // A missing file leaves mData empty and gives false.
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    mData.assign(std::istreambuf_iterator<char>(in), {});
    if (mData.empty() || !stbtt_InitFont(&mInfo, reinterpret_cast<const unsigned char*>(mData.data()), 0)) return false;
    return true;
  }
  // x and y are the top left of the line of text, and px is its height in pixels. Each char is
  // looked up as one code point, so multi-byte text does not come out as its characters.
  void Draw(plat::Image& img, int x, int y, const std::string& text, float px, uint8_t shade) const {
    const float scale = stbtt_ScaleForPixelHeight(&mInfo, px);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&mInfo, &ascent, &descent, &gap);
    float pen = float(x);
    for (char ch : text) {
      int advance, lsb, x0, y0, x1, y1;
      stbtt_GetCodepointHMetrics(&mInfo, ch, &advance, &lsb);
      stbtt_GetCodepointBitmapBox(&mInfo, ch, scale, scale, &x0, &y0, &x1, &y1);
      const int w = x1 - x0, h = y1 - y0;
      // A space has an empty box: nothing is drawn, but the pen still moves on below.
      if (w > 0 && h > 0) {
        std::vector<unsigned char> glyph(size_t(w) * size_t(h));
        stbtt_MakeCodepointBitmap(&mInfo, glyph.data(), w, h, w, scale, scale, ch);
        for (int gy = 0; gy < h; ++gy)
          for (int gx = 0; gx < w; ++gx) {
            // The glyph box is relative to the baseline, with y0 usually negative, so the scaled
            // ascent is added to get from the top of the line down to it.
            const int X = int(pen) + x0 + gx, Y = y + int(float(ascent) * scale) + y0 + gy;
            // Text running off the image is cut here, pixel by pixel; without this, long labels
            // would write outside the buffer.
            if (X < 0 || Y < 0 || X >= int(img.width) || Y >= int(img.height)) continue;
            uint8_t* p = &img.rgba[(size_t(Y) * img.width + size_t(X)) * 4];
            const float a = float(glyph[size_t(gy) * size_t(w) + size_t(gx)]) / 255;
            // Mixes by the glyph's coverage, which keeps edges smooth over whatever lies below.
            // Alpha is left alone.
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(float(p[c]) * (1 - a) + float(shade) * a);
          }
      }
      // The advance is in font units and needs the scale. The pen stays a float so that rounding
      // errors do not add up along the line.
      pen += float(advance) * scale;
    }
  }

 private:
  std::string mData;
  stbtt_fontinfo mInfo{};
};

// One captured picture with its verdict; an empty problem means that it passed.
struct CellResult {
  std::string name;
  std::vector<uint8_t> px;  // kCell x kCell RGBA
  std::string problem;
};

// Makes an archetype of a position plus one drawable or camera component. A name that is already
// registered is left as it is, so repeated calls do no harm.
void Register(const std::string& name, uint32_t compID, DREV::ComponentFactory* factory) {
  DREV::CogManager& cm = DREV::CogManager::Instance();
  if (cm.FindArchetype(name)) return;
  auto* composer = new DREV::CogComposer;
  composer->SetName(name);
  composer->AddComponent(DREV::COMP_POSITIONAL, &DREV::PositionalFactory::Instance());
  composer->AddComponent(compID, factory);
  cm.RegisterArchetype(name, composer);
}

// Empty: hardly any pixel differs from the background; one colour: the covered pixels hardly vary.
std::string Judge(const std::vector<uint8_t>& px) {
  size_t covered = 0;
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    // The difference is that of the channel furthest from the grey, and alpha is not looked at. Up
    // to 12 steps are put down to the background.
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(px[i + size_t(c)]) - kBackground[c]));
    if (d <= 12) continue;
    ++covered;
    for (int c = 0; c < 3; ++c)
      lo[c] = std::min(lo[c], int(px[i + size_t(c)])), hi[c] = std::max(hi[c], int(px[i + size_t(c)]));
  }
  // One hundredth of the cell is 160 * 160 / 100 = 256 pixels. Passing this test also means that
  // lo and hi hold real values and not their reversed start values.
  if (covered < size_t(kCell * kCell / 100)) return "empty cell";
  int spread = 0;
  // The widest range of any single channel decides: reds from 100 to 130 give 30 and pass, even if
  // green and blue stay constant. Background pixels were left out, so they cannot add to the
  // spread.
  for (int c = 0; c < 3; ++c) spread = std::max(spread, hi[c] - lo[c]);
  if (spread < 24) return "one colour only";
  return {};
}

plat::Image Blank(int w, int h, uint8_t shade) {
  plat::Image img;
  img.width = unsigned(w), img.height = unsigned(h);
  // Fills all four bytes with the shade, then the loop sets every fourth one back to opaque.
  img.rgba.assign(size_t(w) * size_t(h) * 4, shade);
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// Copies a tightly packed RGBA block, alpha included. Nothing is clipped, so the caller must make
// sure that the block fits at x, y.
void Blit(plat::Image& dst, int x, int y, const std::vector<uint8_t>& src, int w, int h) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      for (int c = 0; c < 4; ++c)
        dst.rgba[(size_t(y + j) * dst.width + size_t(x + i)) * 4 + size_t(c)] =
            src[(size_t(j) * size_t(w) + size_t(i)) * 4 + size_t(c)];
}

// Owns the window, the renderer and the temporary config for one run. Start comes before any
// drawing, and Stop after the last capture; writing the sheets needs only the stored pixels.
class Sheets {
 public:
  Sheets(std::string data, std::string out) : mData(std::move(data)), mOut(std::move(out)) {}

  int Run(const std::set<std::string>& only) {
    if (!mFont.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) std::fprintf(stderr, "ContactSheet: no font\n");
    fs::create_directories(mOut);
    // Made absolute before the change of folder below; a relative output path would otherwise end
    // up inside the data folder.
    const std::string out = fs::absolute(mOut).string();
    const fs::path previous = fs::current_path();
    // The contract's file names and Config/Methods.xml are relative, so the data folder has to be
    // the current one while models and pictures load.
    fs::current_path(mData);
    if (!Start()) return 2;
    std::map<std::string, std::vector<std::vector<CellResult>>> rows;  // group -> rows of cells
    std::map<std::string, std::vector<std::string>> labels;
    int failures = 0;
    for (const ModelRow& row : kModels) {
      // These kinds have no mesh to show.
      if (row.kind == FileKind::PathSet || row.kind == FileKind::Points) continue;
      if (!only.empty() && !only.count(std::string(row.file))) continue;
      std::vector<std::pair<std::string, std::vector<CellResult>>> drawn = DrawRow(row);
      // Sheets of a group hold whole models, about sixteen rows each.
      std::string group(row.group);
      // Takes the first sheet with enough room. If Tower1 has 10 rows, a model with 8 goes to
      // Tower2, while a later one with 5 still fits on Tower1. An empty sheet takes a model of any
      // length, which guarantees that the loop ends.
      for (int part = 1;; ++part) {
        const std::string key = group + std::to_string(part);
        if (rows[key].size() + drawn.size() <= kRowsPerSheet || rows[key].empty()) {
          group = key;
          break;
        }
      }
      for (auto& [label, cells] : drawn) {
        for (CellResult& c : cells)
          if (!c.problem.empty()) {
            std::printf("ContactSheet: %s: %s\n", c.name.c_str(), c.problem.c_str());
            ++failures;
          }
        // Labels and rows grow together, since WriteSheet pairs them by index.
        labels[group].push_back(label);
        rows[group].push_back(std::move(cells));
      }
    }
    for (auto& [group, cells] : rows) WriteSheet(out + "/Sheet" + group + ".png", labels[group], cells);
    // A run limited to certain files leaves the pictures out.
    if (only.empty()) failures += WritePictures(out + "/SheetPictures.png");
    Stop();
    fs::current_path(previous);
    std::printf("ContactSheet: %d problem(s); sheets in %s\n", failures, out.c_str());
    return failures ? 1 : 0;
  }

 private:
  bool Start() {
    // The process number keeps runs at the same time from sharing a config folder.
    mConfig = fs::temp_directory_path() / ("contactsheet-" + std::to_string(::getpid()));
    fs::create_directories(mConfig);
    // The resolution is set to one cell because Capture takes the back buffer as exactly kCell by
    // kCell.
    std::ofstream(mConfig / "Graphics.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Stream version=\"2.0\">\n\t<serializable>\n"
        << "\t\t<bool name=\"Fullscreen\">false</bool>\n\t\t<bool name=\"VSync\">false</bool>\n"
        << "\t\t<uint name=\"ResolutionWidth\">" << kCell << "</uint>\n\t\t<uint name=\"ResolutionHeight\">" << kCell
        << "</uint>\n\t\t<uint name=\"RefreshRate\">0</uint>\n\t\t<uint name=\"MultiSample\">0</uint>\n"
        << "\t\t<bool name=\"HardwareVertexProcessing\">true</bool>\n\t\t<bool name=\"CompressTextures\">false</bool>\n"
        << "\t\t<bool name=\"ShowFPS\">false</bool>\n\t\t<bool name=\"StopOnFailure\">false</bool>\n"
        << "\t\t<string name=\"ConsoleBackground\"></string>\n\t</serializable>\n</Stream>\n";
    // The engine's config folder is about to point to the temporary one, so the methods file has
    // to be there as well.
    fs::copy_file("Config/Methods.xml", mConfig / "Methods.xml", fs::copy_options::overwrite_existing);
    DREV::EngineConfig::Instance().ConfigFolder = mConfig.string();
    DREV::MainWindow::Create();
    if (!DREV::GetMainWindowHandle()) {
      std::fprintf(stderr, "ContactSheet: no display\n");
      return false;
    }
    mDrev = std::make_unique<DREV::GraphicsDrev>();
    mDrev->Init();
    if (!mDrev->GetDevice()) return false;
    DREV::SkyDome* sky = mDrev->GetSkyDome();
    // A drawn sky would differ from the grey, and Judge would then take an empty cell for a
    // covered one.
    sky->SetCube(false), sky->SetSky(false), sky->SetClouds(false);
    Register("ArtModelCog", DREV::COMP_MODEL, &DREV::ModelFactory::Instance());
    Register("ArtSkinCog", DREV::COMP_SKINMODEL, &DREV::SkinModelFactory::Instance());
    Register("ArtCameraCog", DREV::COMP_CAMERA, &DREV::CameraFactory::Instance());
    // Runs inside the renderer's update and marks the current model as visible each time. It
    // captures this, so the Sheets object must outlive the renderer, and mShown must be null or
    // point to a living component.
    mDrev->SetSceneUpdate([this](float, DREV::RenderQueue&) {
      if (mShown) mShown->InView = true;
    });
    return true;
  }
  // Cogs go first, then the renderer, and the window last. The camera pointers are not cleared, so
  // Look must not be called afterwards. The error code keeps a failed clean-up from throwing.
  void Stop() {
    DREV::CogManager::Instance().DestroyAll();
    mDrev.reset();
    DREV::MainWindow::Destroy();
    DREV::EngineConfig::Instance().ConfigFolder.clear();
    std::error_code ec;
    fs::remove_all(mConfig, ec);
  }

  void Look(const Vector3& eye, const Vector3& target) {
    // The camera is made on the first call and then only moved, so all models share it.
    if (!mCamera) {
      DREV::Cog* cog = DREV::CogManager::Instance().Create("ArtCameraCog");
      mCameraPos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
      mCamera = static_cast<DREV::Camera*>(cog->GetComponent(DREV::COMP_CAMERA));
      mCamera->UpVector = Vector3{0, 1, 0};
    }
    mCameraPos->Position = eye;
    mCameraPos->Orientation = DREV::Quat::FromDirection(target - eye);
    mCamera->Update();
  }

  std::vector<uint8_t> Capture() {
    mDrev->Update();
    std::vector<uint8_t> px;
    plat::GfxDevice* d = mDrev->GetDevice();
    d->ReadSurface(d->GetBackBuffer(), px);
    // Pads a short or failed read with zeros, as Judge and Blit count on a full cell of pixels.
    px.resize(size_t(kCell) * kCell * 4, 0);
    return px;
  }

  // One labelled row a animation (or one "rest" row), three moments each.
  std::vector<std::pair<std::string, std::vector<CellResult>>> DrawRow(const ModelRow& row) {
    // Each row gets its own cog, which lives only for this call. The cells keep copies of the
    // pixels, so the result does not depend on it.
    std::vector<std::pair<std::string, std::vector<CellResult>>> out;
    const bool skinned = row.kind == FileKind::Skinned;
    DREV::Cog* cog = DREV::CogManager::Instance().Create(skinned ? "ArtSkinCog" : "ArtModelCog");
    auto* pos = static_cast<DREV::Positional*>(cog->GetComponent(DREV::COMP_POSITIONAL));
    DREV::AnimationObj* anim = nullptr;
    DREV::Mesh* mesh = nullptr;
    const std::string file(row.file);
    // In both branches the material and the shader are set before the model is loaded, and anim
    // and mesh then hide the difference from the rest of the method.
    if (skinned) {
      auto* m = static_cast<DREV::SkinModel*>(cog->GetComponent(DREV::COMP_SKINMODEL));
      m->FileMaterial = std::string(row.material);
      m->shader = "Skin";
      m->SetModel(file);
      anim = &m->Animation;
      mesh = m->GetMesh();
    } else {
      auto* m = static_cast<DREV::Model*>(cog->GetComponent(DREV::COMP_MODEL));
      m->ModelFileName = file;
      m->Materials = {std::string(row.material)};
      m->shader = "Basic";
      m->LoadModel();
      anim = &m->Animation;
      mesh = m->GetMesh();
    }
    mShown = pos;
    pos->Position = {0, 0, 0};
    // Frame the model's box from the front, a little from above and to its right.
    const Vector3 lo = mesh ? mesh->BoxMin : Vector3{-1, -1, -1}, hi = mesh ? mesh->BoxMax : Vector3{1, 1, 1};
    const Vector3 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the box, and at least 0.5 so that the camera keeps its distance from
    // tiny models. A box of 2 by 2 by 2 gives about 1.73, which puts the camera about 4.7 from the
    // centre.
    const float size = std::max((hi - lo).Length() * 0.5f, 0.5f);
    Vector3 dir{0.55f, 0.45f, -1.0f};
    dir = dir * (1 / dir.Length());
    Look(centre + dir * (size * 2.7f), centre);
    const int tris = mesh ? int(mesh->TotalFaces) : 0;
    const std::string budget = tris > row.triangleBudget ? "over its budget of " + std::to_string(row.triangleBudget) +
                                                               " triangles (" + std::to_string(tris) + ")"
                                                         : "";
    auto cell = [&](const std::string& name) {
      CellResult c;
      c.name = name;
      c.px = Capture();
      c.problem = Judge(c.px);
      // What Judge finds goes first; the budget is reported only for a cell that looks right. As
      // it belongs to the model, it counts once per cell: two animations over budget make six
      // problems.
      if (c.problem.empty()) c.problem = budget;
      return c;
    };
    // Drops the first folder, so "Models/Chunks/a" becomes "Chunks/a". With no slash, find gives
    // npos, and adding 1 wraps to 0, which keeps the whole name.
    const std::string head = file.substr(file.find('/') + 1) + " (" + std::to_string(tris) + ")";
    if (row.animations.empty()) {
      out.push_back({head + "\nrest", {cell(file)}});
    } else {
      for (const AnimRow& a : row.animations) {
        std::vector<CellResult> cells;
        for (float f : {0.0f, 0.3f, 0.7f}) {
          // The animation is chosen anew for each moment, then held still with a rate of 0 while
          // CurTime sets the pose. CurTime comes after SetAnimation so that the choice cannot
          // overwrite it. A length of 2 s is shown at 0, 0.6 and 1.4 s.
          anim->SetAnimation(std::string(a.name), false);
          anim->AnimationRate = 0;
          anim->AnimationActive = true;
          anim->CurTime = f * a.length;
          char when[32];
          std::snprintf(when, sizeof when, " %.2fs", double(f * a.length));
          cells.push_back(cell(file + " " + std::string(a.name) + when));
        }
        // The first four characters of to_string are enough for the label: 1.5 gives "1.500000"
        // and so "1.50".
        out.push_back({head + "\n" + std::string(a.name) + " " + std::to_string(a.length).substr(0, 4) + "s" +
                           (a.loops ? " loop" : ""),
                       std::move(cells)});
      }
    }
    // Cleared before the cog is destroyed, because the scene callback would otherwise write to a
    // dead component on the next update.
    mShown = nullptr;
    DREV::CogManager::Instance().DestroyCog(cog->GetID());
    return out;
  }

  void WriteSheet(const std::string& path, const std::vector<std::string>& labels,
                  const std::vector<std::vector<CellResult>>& rows) {
    // There is padding before each cell and after the last: the width is 220 + 3 * 164 + 4 = 716,
    // and 16 rows give a height of 2628.
    const int w = kLabel + 3 * (kCell + kPad) + kPad, h = int(rows.size()) * (kCell + kPad) + kPad;
    plat::Image img = Blank(w, h, 40);
    for (size_t r = 0; r < rows.size(); ++r) {
      const int y = kPad + int(r) * (kCell + kPad);
      std::istringstream lines(labels[r]);
      std::string line;
      int ly = y + 8;
      // The label's line break separates the model from its animation, drawn 20 pixels apart.
      while (std::getline(lines, line)) {
        mFont.Draw(img, 8, ly, line, 15, 235);
        ly += 20;
      }
      for (size_t c = 0; c < rows[r].size(); ++c) {
        const int x = kLabel + kPad + int(c) * (kCell + kPad);
        Blit(img, x, y, rows[r][c].px, kCell, kCell);
        if (!rows[r][c].problem.empty()) mFont.Draw(img, x + 4, y + 4, "BAD: " + rows[r][c].problem, 12, 255);
      }
    }
    plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
  }

  int WritePictures(const std::string& path) {
    constexpr int thumb = 96, cols = 8, labelH = 30;
    const int n = int(std::size(kPictures));
    // Rounds the number of rows up: 9 pictures in 8 columns give (9 + 7) / 8 = 2.
    const int w = cols * (thumb + kPad) + kPad, h = ((n + cols - 1) / cols) * (thumb + labelH + kPad) + kPad;
    plat::Image img = Blank(w, h, 40);
    int failures = 0;
    for (int i = 0; i < n; ++i) {
      const PictureRow& p = kPictures[size_t(i)];
      const int x = kPad + (i % cols) * (thumb + kPad), y = kPad + (i / cols) * (thumb + labelH + kPad);
      plat::DecodedImage pic;
      std::string error;
      // A picture that cannot be read is counted and its place stays blank; the others keep
      // theirs, as the position comes from i.
      if (!plat::LoadImageFile(std::string(p.file), &pic, &error) || pic.faces.empty()) {
        std::printf("ContactSheet: %s: %s\n", std::string(p.file).c_str(), error.c_str());
        ++failures;
        continue;
      }
      plat::Image small;
      // Squeezed to a square whatever its shape, so wide pictures look narrower here than they
      // are.
      plat::ResizeImage(pic.faces[0], thumb, thumb, &small);
      // Transparent pixels over a checker, so that icons show their shape.
      for (int j = 0; j < thumb; ++j)
        for (int k = 0; k < thumb; ++k) {
          uint8_t* s = &small.rgba[(size_t(j) * thumb + size_t(k)) * 4];
          const float a = float(s[3]) / 255;
          const uint8_t bg = ((j / 8 + k / 8) % 2) ? 90 : 60;
          for (int c = 0; c < 3; ++c) s[c] = uint8_t(float(s[c]) * a + float(bg) * (1 - a));
          s[3] = 255;
        }
      Blit(img, x, y, small.rgba, thumb, thumb);
      std::string name(p.file);
      name = name.substr(name.rfind('/') + 1);
      mFont.Draw(img, x, y + thumb + 2, name, 11, 235);
      // Compares the size of the file itself, not of the thumbnail. A wrong size still gets its
      // thumbnail and counts as a problem.
      if (int(pic.info.width) != p.width || int(pic.info.height) != p.height) {
        std::printf("ContactSheet: %s: %ux%u, the contract %dx%d\n", std::string(p.file).c_str(), pic.info.width,
                    pic.info.height, p.width, p.height);
        ++failures;
      }
    }
    plat::SaveImageFile(path, plat::ImageFileFormat::Png, img);
    return failures;
  }

  std::string mData, mOut;
  fs::path mConfig;
  Font mFont;
  std::unique_ptr<DREV::GraphicsDrev> mDrev;
  DREV::Camera* mCamera = nullptr;
  DREV::Positional* mCameraPos = nullptr;
  // The model being drawn, owned by its cog; null between rows.
  DREV::Positional* mShown = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ContactSheet <data folder> <output folder> [file...]\n");
    return 2;
  }
  std::set<std::string> only;
  // Names must equal the contract's file exactly, folders included; one that matches no row is
  // passed over silently.
  for (int i = 3; i < argc; ++i) only.insert(argv[i]);
  Sheets sheets(argv[1], argv[2]);
  return sheets.Run(only);
}
