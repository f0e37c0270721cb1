// contactsheet: one PNG per atlas of a resource tree, every sprite cut out of the atlas
// texture by its ".atlas" line and shown on a chequerboard with its name under it, for
// looking the generated art over.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/assetgen/Atlas.h"
#include "tools/assetgen/Output.h"
#include "tools/assetgen/Paint.h"

namespace {

namespace fs = std::filesystem;
using namespace assetgen;

// One sprite's rectangle in atlas pixels, as its ".atlas" line gives it.
struct Entry {
  std::string name;
  int x, y, w, h;
};

// A missing or unreadable file yields no entries, and main then skips that atlas. Reading stops at
// the first empty line.
std::vector<Entry> readList(const fs::path& path) {
  std::ifstream in(path);
  std::vector<Entry> out;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line) && !line.empty()) {
    char name[512];
    Entry e{};
    // Only lines matching the whole pattern, including the two leading spaces, are kept. %511s
    // stops at whitespace, so a name ends at its first space.
    if (std::sscanf(line.c_str(), "  name=%511s x=%d y=%d w=%d h=%d", name, &e.x, &e.y, &e.w, &e.h) == 5) {
      e.name = name;
      out.push_back(e);
    }
  }
  return out;
}

Canvas sheet(const std::string& title, const Canvas& atlas, const std::vector<Entry>& entries) {
  constexpr int kCellW = 240, kCellH = 220, kPicW = 220, kPicH = 180, kColumns = 6;
  // Rows round up, with at least one: 24 entries give 4 rows and a 1440 x 920 canvas.
  const int rows = std::max(1, static_cast<int>((entries.size() + kColumns - 1) / kColumns));
  Canvas c(kCellW * kColumns, 40 + rows * kCellH);
  c.draw(shape::rect(0, 0, static_cast<float>(c.width()), static_cast<float>(c.height())), hex(0x2A2D33));
  Canvas::TextStyle head;
  head.font = &plainFont();
  head.size = 16;
  head.align = 0;
  c.text(title + "  (" + std::to_string(atlas.width()) + " x " + std::to_string(atlas.height()) + ", " +
             std::to_string(entries.size()) + " sprites)",
         10, 28, head);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const float cx = static_cast<float>((i % kColumns) * kCellW + 10),
                cy = static_cast<float>(40 + (i / kColumns) * kCellH);
    // The chequerboard shows what is transparent.
    c.draw(shape::rect(cx, cy, cx + kPicW, cy + kPicH), [cx, cy](float x, float y) {
      // Squares 10 pixels wide alternate grey, counted from the cell's own corner.
      return (static_cast<int>((x - cx) / 10) + static_cast<int>((y - cy) / 10)) % 2 ? hex(0x9A9A9A) : hex(0xC8C8C8);
    });
    Canvas cut(e.w, e.h);
    for (int y = 0; y < e.h; ++y)
      for (int x = 0; x < e.w; ++x) cut.pixels()[static_cast<std::size_t>(y) * e.w + x] = atlas.at(e.x + x, e.y + y);
    // Never more than 2x, and shrunk to fit the 220 x 180 picture. A 440 x 90 sprite gets min(2,
    // 0.5, 2) = 0.5 and is drawn 220 x 45, offset 67.5 down to centre it.
    const float scale = std::min({2.0f, static_cast<float>(kPicW) / e.w, static_cast<float>(kPicH) / e.h});
    c.place(cut, cx + (kPicW - e.w * scale) / 2, cy + (kPicH - e.h * scale) / 2, scale);
    Canvas::TextStyle label;
    label.font = &plainFont();
    label.size = 9;
    label.maxWidth = kCellW - 14;
    // The name and size go 18 pixels below the picture, kept within the cell's width.
    c.text(e.name + " " + std::to_string(e.w) + "x" + std::to_string(e.h), cx + kPicW / 2.0f, cy + kPicH + 18, label);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: contactsheet <resource folder> <output folder>\n");
    return 2;
  }
  try {
    const fs::path root = argv[1], out = argv[2];
    fs::create_directories(out);
    std::vector<fs::path> lists;
    // Walks the whole tree; sorting afterwards fixes the order, which the directory iteration
    // itself does not.
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.path().extension() == ".atlas") lists.push_back(entry.path());
    std::sort(lists.begin(), lists.end());
    for (const fs::path& list : lists) {
      fs::path image = list;
      image.replace_extension(".png");
      // The texture shares the list's stem. An atlas whose image does not read, or whose list has
      // no sprites, gives no sheet.
      const Canvas atlas = readImage(image.string());
      const std::vector<Entry> entries = readList(list);
      if (atlas.empty() || entries.empty()) continue;
      std::string name = fs::relative(list, root).replace_extension().string();
      // "ui/hud.atlas" under root becomes "ui_hud", so all sheets lie flat in one folder.
      std::replace(name.begin(), name.end(), '/', '_');
      // Pages of four rows, so that a page can be looked at in full.
      constexpr std::size_t kPerPage = 24;
      // 30 entries make page 1 (0 to 23) and page 2 (24 to 29), written as name-1 and name-2. At
      // 24 or fewer there is one page and no suffix.
      for (std::size_t first = 0, page = 1; first < entries.size(); first += kPerPage, ++page) {
        const std::vector<Entry> part(
            entries.begin() + static_cast<std::ptrdiff_t>(first),
            entries.begin() + static_cast<std::ptrdiff_t>(std::min(entries.size(), first + kPerPage)));
        const std::string file = name + (entries.size() > kPerPage ? "-" + std::to_string(page) : "");
        writeIfChanged((out / (file + ".png")).string(), sheet(file, atlas, part).png());
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "contactsheet: %s\n", e.what());
    return 1;
  }
}
