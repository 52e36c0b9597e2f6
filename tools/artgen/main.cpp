// artgen [--data TABLES] [--achievements LIST] [--sheet DIR] MANIFEST OUT_DIR FONT: draws every
// image of the manifest into OUT_DIR/<key>.png, lettering in the pixel font
// FONT. With --data it also draws every image the data tables name (the
// cast: figures, enemies, portraits, icons), and fails when the data names
// a key no recipe draws. --sheet writes contact sheets of the cast to DIR.
// Exits 1 with a message naming the entry on any error.
//
// An entry is drawn by its recipe, then by its "layers" in order: each
// {"recipe", "rect": [x, y, w, h], "params"} is drawn on its own and laid
// over the image at (x, y).
#include <map>
#include <algorithm>
#include <array>
#include <cctype>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Cast.hpp"
#include "Pixmap.hpp"
#include "Recipes.hpp"
#include "CampStage.hpp"
#include "Sheet.hpp"
#include "Text.hpp"
#include "base/Value.hpp"

namespace {

// Keys become file names in OUT_DIR, so a dot, slash or space is refused, and so is an empty key.
bool plain_key(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "artgen: %s\n", message.c_str());
  return 1;
}

bool draw_layers(const tovel::Value& entry, const artgen::Font& font, artgen::Pixmap& img, std::string& error) {
  const tovel::Value& layers = tovel::get_array(entry, "layers");
  for (size_t i = 0; i < layers.size(); ++i) {
    const tovel::Value& layer = layers[i];
    const std::string where = "layer " + std::to_string(i + 1) + ": ";
    const tovel::Value& rect = tovel::get_array(layer, "rect");
    int64_t r[4] = {0, 0, 0, 0};
    bool whole = rect.size() == 4;
    // The loop stops at the first entry that is not a whole number, and a rect of the wrong length
    // never enters it. Either way whole ends up false and the values in r are not used.
    for (size_t j = 0; whole && j < 4; ++j) {
      whole = tovel::is_whole(rect[j]);
      r[j] = tovel::as_int(rect[j]);
    }
    // The far edges may touch the border but not pass it: on an image 64 wide, x 10 with width 54
    // fits, while x 10 with width 60 reaches 70 and is refused. Testing the 64-bit values here
    // keeps the casts to int below from cutting anything off.
    if (!whole || r[0] < 0 || r[1] < 0 || r[2] < 1 || r[3] < 1 || r[0] + r[2] > img.width() ||
        r[1] + r[3] > img.height()) {
      error = where + "rect must be [x, y, w, h] inside the image";
      return false;
    }
    artgen::Pixmap part(static_cast<int>(r[2]), static_cast<int>(r[3]));
    if (!artgen::draw(tovel::get_text(layer, "recipe"), tovel::get_object(layer, "params"), &font, part, error)) {
      error = where + error;
      return false;
    }
    img.blend(part, static_cast<int>(r[0]), static_cast<int>(r[1]));
  }
  return true;
}

bool read_json(const char* path, tovel::Value& out, std::string& error, bool list = false) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read ") + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // test reports together with a wrong top-level type.
  out = tovel::Value::parse(text.str(), nullptr, false);
  if (out.is_discarded() || (list ? !out.is_array() : !out.is_object())) {
    error = std::string(path) + (list ? " is not a JSON array" : " is not a JSON object");
    return false;
  }
  return true;
}

// Draws and writes the cast on every core; each image is its own file, so
// the order of the work does not change a byte.
bool write_cast(const std::vector<artgen::CastImage>& cast, const std::filesystem::path& out_dir, std::string& error) {
  // The workers share this counter, and next++ hands out each index once, so no two threads draw
  // the same image or write the same slot of errors. The draw callbacks of different images do run
  // at the same time, so they must not change shared state.
  std::atomic<size_t> next{0};
  // One slot per image, sized before the threads start so the vector never moves under them. The
  // scan after the joins returns the first failure in cast order, whichever thread met it first.
  std::vector<std::string> errors(cast.size());
  auto work = [&] {
    for (size_t i = next++; i < cast.size(); i = next++) {
      const artgen::CastImage& c = cast[i];
      artgen::Pixmap img(c.w, c.h);
      std::string e;
      // A failed image only fills its slot; the worker carries on, so the remaining images are
      // still attempted.
      if (!c.draw(img, e) || !img.save_png((out_dir / (c.key + ".png")).string(), e)) errors[i] = c.key + ": " + e;
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, and the clamp makes that 1. The
  // calling thread works too, so n of 4 starts three more threads.
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (const std::string& e : errors)
    if (!e.empty()) {
      error = e;
      return false;
    }
  return true;
}

}  // namespace

// One medal per achievement, "achievements_<id>": its shape from the id's
// letter, its metal from the id's number, platinum ones in steel.
bool write_achievement_icons(const char* path, const std::filesystem::path& out_dir, std::string& error) {
  tovel::Value list;
  if (!read_json(path, list, error, true)) return false;
  static const std::array<const char*, 6> shapes = {"star", "circle", "diamond", "shield", "heart", "drop"};
  static const std::array<const char*, 5> fills = {"gold", "amber", "ember", "moss", "rose"};
  for (const tovel::Value& entry : list) {
    const std::string id = tovel::get_text(entry, "id");
    const std::string key = "achievements_" + id;
    // The empty id needs its own test, because the prefix alone would pass as a plain key.
    if (id.empty() || !plain_key(key)) {
      error = std::string(path) + ": achievement id \"" + id + "\" cannot name an image";
      return false;
    }
    const auto letter = static_cast<unsigned char>(id[0]);
    size_t number = 0;
    // Each character moves the number one decimal place and a non-digit adds 0: "a12" gives 12,
    // and 12 % 5 picks fills[2], "ember". A very long id wraps around, but the remainder still
    // lands inside the table.
    for (char c : id) number = number * 10 + (std::isdigit(static_cast<unsigned char>(c)) ? static_cast<size_t>(c - '0') : 0);
    const bool platinum = tovel::get_bool(entry, "is_platinum", false);
    tovel::Value params = tovel::Value::object();
    // The letter counts by its byte value, so upper and lower case can differ: 'A' is 65, and 65 %
    // 6 is 5, "drop", while 'a' is 97, and 97 % 6 is 1, "circle".
    params["shape"] = shapes[letter % shapes.size()];
    params["fill"] = platinum ? "cream" : fills[number % fills.size()];
    params["shade"] = platinum ? "slate" : "umber";
    params["ring"] = true;
    artgen::Pixmap img(64, 64);
    if (!artgen::draw("icon", params, nullptr, img, error)) {
      error = key + ": " + error;
      return false;
    }
    if (!img.save_png((out_dir / (key + ".png")).string(), error)) return false;
  }
  return true;
}

int main(int argc, char** argv) {
  const char* data_path = nullptr;
  const char* achievements_path = nullptr;
  const char* sheet_dir = nullptr;
  std::vector<const char*> args;
  for (int i = 1; i < argc; ++i) {
    // An option takes the argument after it as its value. Given last, with nothing to take, it
    // falls through to the positional arguments.
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) data_path = argv[++i];
    else if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc) sheet_dir = argv[++i];
    else if (std::strcmp(argv[i], "--achievements") == 0 && i + 1 < argc) achievements_path = argv[++i];
    else args.push_back(argv[i]);
  }
  if (args.size() != 3) return fail("usage: artgen [--data TABLES] [--sheet DIR] MANIFEST OUT_DIR FONT");
  // The cast sheets are made from images that only the data tables supply, so this pair is checked
  // before anything is drawn or written.
  if (sheet_dir && !data_path) return fail("--sheet needs --data");
  artgen::Font font;
  if (std::string error; !font.open(args[2], error)) return fail(error);
  tovel::Value manifest;
  if (std::string error; !read_json(args[0], manifest, error)) return fail(error);
  const tovel::Value& images = tovel::get_array(manifest, "images");
  if (images.empty()) return fail("the manifest lists no images");

  std::filesystem::path out_dir = args[1];
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) return fail("cannot make " + out_dir.string() + ": " + ec.message());

  // Holds each key drawn so far. A repeated key would overwrite the earlier file, so it is an
  // error, and the full set is later passed to cast_images.
  std::set<std::string> seen;
  std::map<std::string, artgen::Pixmap> camp_pieces;
  for (const tovel::Value& entry : images) {
    std::string key = tovel::get_text(entry, "key");
    if (!plain_key(key)) return fail("image key \"" + key + "\" must be letters, digits, '_' or '-'");
    if (!seen.insert(key).second) return fail(key + ": listed twice");
    const tovel::Value& size = tovel::get_array(entry, "size");
    int64_t w = tovel::as_int(tovel::get(size, 0)), h = tovel::as_int(tovel::get(size, 1));
    // The limits are tested on the 64-bit values, before the casts to int, so a huge number cannot
    // wrap into a size that looks valid.
    if (size.size() != 2 || w < 1 || h < 1 || w > 4096 || h > 4096) return fail(key + ": size must be [w, h] in 1..4096");
    artgen::Pixmap img(static_cast<int>(w), static_cast<int>(h));
    std::string error;
    // The layers go on only if the base recipe succeeded, and both must finish before the file is
    // saved.
    if (!artgen::draw(tovel::get_text(entry, "recipe"), tovel::get_object(entry, "params"), &font, img, error) ||
        !draw_layers(entry, font, img, error))
      return fail(key + ": " + error);
    if (!img.save_png((out_dir / (key + ".png")).string(), error)) return fail(key + ": " + error);
    // Keeps a copy for the camp contact sheet, which is written once the whole manifest is drawn.
    // The keys are unique by now, so emplace never drops a piece.
    if (tovel::get_text(entry, "recipe") == "camp") camp_pieces.emplace(key, img);
  }
  if (sheet_dir) {
    std::string error;
    if (!artgen::write_camp_sheet(camp_pieces, sheet_dir, error)) return fail(error);
  }

  if (achievements_path) {
    std::string error;
    if (!write_achievement_icons(achievements_path, out_dir, error)) return fail(error);
  }
  if (data_path) {
    tovel::Value tables;
    std::vector<artgen::CastImage> cast;
    std::string error;
    if (!read_json(data_path, tables, error)) return fail(error);
    // The cast list is built completely before any of its files is written, so an error in the
    // tables stops the run with no cast image drawn.
    if (!artgen::cast_images(tables, tovel::get_object(manifest, "cast"), {seen.begin(), seen.end()}, cast, error))
      return fail(error);
    if (!write_cast(cast, out_dir, error)) return fail(error);
    if (sheet_dir && !artgen::write_sheets(cast, sheet_dir, error)) return fail(error);
  }
  return 0;
}
