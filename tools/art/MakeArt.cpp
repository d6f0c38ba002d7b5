// Writes every model, picture and material of the art contract into the data folder: the
// real generator of a row where there is one, a stand-in otherwise. Each file is checked
// before it is written; a bad one fails the run with the file's name. The rows are made in
// parallel. Finally Models/Art.txt lists what was written (the build's stamp).
// Usage: MakeArt <data folder>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/art/ArtGenerators.h"
#include "tools/art/ArtOutput.h"

using namespace drevtools::art;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeArt <data folder>\n");
    return 2;
  }
  const std::string data = argv[1];
  std::vector<std::function<std::string()>> jobs;  // each answers an error or empty
  std::vector<std::string> written;
  for (const ModelRow& row : kModels) {
    written.push_back(std::string(row.file));
    jobs.push_back([&data, &row]() -> std::string {
      const ArtModel m = BuildModel(row);
      std::string error;
      return SaveModel(data, m, &error) ? std::string() : error;
    });
  }
  for (const PictureRow& pic : kPictures) {
    written.push_back(std::string(pic.file));
    jobs.push_back([&data, &pic]() -> std::string {
      const plat::Image img = BuildPicture(pic);
      if (int(img.width) != pic.width || int(img.height) != pic.height)
        return std::string(pic.file) + ": painted at the wrong size";
      return SaveImage(data + "/" + std::string(pic.file), img) ? std::string()
                                                                : std::string(pic.file) + ": cannot write";
    });
  }
  for (const MaterialRow& mat : kMaterials) {
    written.push_back(std::string(mat.file));
    jobs.push_back([&data, &mat]() -> std::string {
      return SaveMaterial(data + "/" + std::string(mat.file), mat.texture) ? std::string()
                                                                           : std::string(mat.file) + ": cannot write";
    });
  }

  std::atomic<size_t> next{0};
  std::mutex lock;
  std::vector<std::string> errors;
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const std::string e = jobs[i]();
      if (!e.empty()) {
        std::lock_guard<std::mutex> g(lock);
        errors.push_back(e);
      }
    }
  };
  const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();

  const std::string stamp = data + "/Models/Art.txt";
  if (!errors.empty()) {
    std::sort(errors.begin(), errors.end());
    for (const std::string& e : errors) std::fprintf(stderr, "MakeArt: %s\n", e.c_str());
    std::remove(stamp.c_str());
    return 1;
  }
  MakeFolderFor(stamp);
  std::ofstream out(stamp, std::ios::trunc);
  for (const std::string& w : written) out << w << "\n";
  return out ? 0 : 1;
}
