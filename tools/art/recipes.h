// Recipes: named ways of drawing a picture, each reading its parameters from the manifest row.
#pragma once

#include "tools/art/draw.h"
#include "tools/art/manifest.h"

#include <functional>
#include <map>
#include <string>

namespace art {

// The lettering of labels.tsv: key -> language -> text. textsDir holds the game's text tables
// (testi_velmi_<lang>.json), which rows may refer to.
class Labels {
  public:
    static Labels read(const std::string& file, const std::string& textsDir = "");
    const std::string& get(const std::string& key, const std::string& lang) const;
    bool has(const std::string& key) const { return byKey_.count(key) != 0; }

  private:
    std::map<std::string, std::map<std::string, std::string>> byKey_;
};

struct Ctx {
    const Entry& entry;
    cairo_t* cr;
    cairo_surface_t* surface;
    double w, h;
    const Labels& labels;

    std::string str(const std::string& key, const std::string& fallback = "") const;
    double num(const std::string& key, double fallback = 0) const;
    bool flag(const std::string& key) const { return num(key, 0) != 0; }
    Rgb col(const std::string& key, const std::string& fallback) const;
    // The lettering named by the "label" parameter in the row's language.
    std::string text(const std::string& key = "label") const;
};

using Recipe = std::function<void(Ctx&)>;
const std::map<std::string, Recipe>& recipes();

} // namespace art
