// artgen MANIFEST OUT_DIR FONT: draws every image of the manifest into
// OUT_DIR/<key>.png, lettering in the pixel font FONT. Exits 1 with a
// message naming the entry on any error.
//
// An entry is drawn by its recipe, then by its "layers" in order: each
// {"recipe", "rect": [x, y, w, h], "params"} is drawn on its own and laid
// over the image at (x, y).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Pixmap.hpp"
#include "Recipes.hpp"
#include "Text.hpp"
#include "base/Value.hpp"

namespace {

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
    for (size_t j = 0; whole && j < 4; ++j) {
      whole = tovel::is_whole(rect[j]);
      r[j] = tovel::as_int(rect[j]);
    }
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return fail("usage: artgen MANIFEST OUT_DIR FONT");
  artgen::Font font;
  if (std::string error; !font.open(argv[3], error)) return fail(error);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[1]);
  std::ostringstream text;
  text << in.rdbuf();
  tovel::Value manifest = tovel::Value::parse(text.str(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return fail("the manifest is not a JSON object");
  const tovel::Value& images = tovel::get_array(manifest, "images");
  if (images.empty()) return fail("the manifest lists no images");

  std::filesystem::path out_dir = argv[2];
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) return fail("cannot make " + out_dir.string() + ": " + ec.message());

  std::set<std::string> seen;
  for (const tovel::Value& entry : images) {
    std::string key = tovel::get_text(entry, "key");
    if (!plain_key(key)) return fail("image key \"" + key + "\" must be letters, digits, '_' or '-'");
    if (!seen.insert(key).second) return fail(key + ": listed twice");
    const tovel::Value& size = tovel::get_array(entry, "size");
    int64_t w = tovel::as_int(tovel::get(size, 0)), h = tovel::as_int(tovel::get(size, 1));
    if (size.size() != 2 || w < 1 || h < 1 || w > 4096 || h > 4096) return fail(key + ": size must be [w, h] in 1..4096");
    artgen::Pixmap img(static_cast<int>(w), static_cast<int>(h));
    std::string error;
    if (!artgen::draw(tovel::get_text(entry, "recipe"), tovel::get_object(entry, "params"), &font, img, error) ||
        !draw_layers(entry, font, img, error))
      return fail(key + ": " + error);
    if (!img.save_png((out_dir / (key + ".png")).string(), error)) return fail(key + ": " + error);
  }
  return 0;
}
