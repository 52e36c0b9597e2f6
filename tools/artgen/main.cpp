// artgen MANIFEST OUT_DIR: draws every image of the manifest into
// OUT_DIR/<key>.png. Exits 1 with a message naming the entry on any error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Pixmap.hpp"
#include "Recipes.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: artgen MANIFEST OUT_DIR");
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
    if (!artgen::draw(tovel::get_text(entry, "recipe"), tovel::get_object(entry, "params"), img, error))
      return fail(key + ": " + error);
    if (!img.save_png((out_dir / (key + ".png")).string(), error)) return fail(key + ": " + error);
  }
  return 0;
}
