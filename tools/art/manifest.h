// The artwork manifest: one table row per picture or family of pictures.
//
// Columns, separated by tabs: path, width, height, recipe, parameters. Lines that are empty or start with '#'
// are notes. A path may hold counters in braces that turn one row into a family:
//   {n=1..30}      n runs from 1 to 30
//   {n=0001..0030} the same, written with four digits (the width of the first bound)
//   {s=0,3,4,5,6}  n takes each listed value in turn
//   {lang}         it, en, ru and tr, the four languages of the lettering
// The parameters ("key=value;key=value") may name the same counters, as {n} or {lang}, and receive the value
// written as in the path. Header-only so that the generator and the tests read the table the same way.
#pragma once

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

struct Entry {
    std::string path; // relative to the assets folder, "image/home/bolla.png"
    int width = 0, height = 0;
    std::string recipe;
    std::map<std::string, std::string> params;
    int line = 0; // in the manifest, for messages
};

namespace manifest_detail {

inline std::vector<std::string> splitOn(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, sep))
        out.push_back(piece);
    if (!text.empty() && text.back() == sep) out.emplace_back();
    return out;
}

inline std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// The values one counter takes, each already written as it appears in a path.
inline std::vector<std::string> counterValues(const std::string& spec, int line) {
    if (spec == "lang") return {"it", "en", "ru", "tr"};
    auto range = spec.find("..");
    if (range != std::string::npos) {
        std::string lo = spec.substr(0, range), hi = spec.substr(range + 2);
        int a = std::stoi(lo), b = std::stoi(hi);
        if (b < a)
            throw std::runtime_error("manifest line " + std::to_string(line) + ": empty range " + spec);
        std::vector<std::string> out;
        for (int v = a; v <= b; ++v) {
            std::string t = std::to_string(v);
            if (lo.size() > 1 && lo[0] == '0' && t.size() < lo.size()) t.insert(0, lo.size() - t.size(), '0');
            out.push_back(t);
        }
        return out;
    }
    return splitOn(spec, ',');
}

inline std::string substitute(std::string text, const std::map<std::string, std::string>& vars) {
    for (const auto& [name, value] : vars) {
        const std::string key = "{" + name + "}";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Expands the first counter of a path and recurses for the rest.
inline void expand(const std::string& path, std::map<std::string, std::string> vars, int line,
                   std::vector<std::pair<std::string, std::map<std::string, std::string>>>& out) {
    auto open = path.find('{');
    if (open == std::string::npos) {
        out.emplace_back(path, vars);
        return;
    }
    auto close = path.find('}', open);
    if (close == std::string::npos)
        throw std::runtime_error("manifest line " + std::to_string(line) + ": open brace");
    std::string inside = path.substr(open + 1, close - open - 1);
    std::string name = inside, spec = inside;
    if (auto eq = inside.find('='); eq != std::string::npos) {
        name = inside.substr(0, eq);
        spec = inside.substr(eq + 1);
    }
    for (const auto& value : counterValues(spec, line)) {
        vars[name] = value;
        expand(path.substr(0, open) + value + path.substr(close + 1), vars, line, out);
    }
}

} // namespace manifest_detail

// Reads the table and returns one entry per picture, families written out in full.
inline std::vector<Entry> readManifest(std::istream& in) {
    using namespace manifest_detail;
    std::vector<Entry> entries;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (trim(text).empty() || trim(text)[0] == '#') continue;
        auto cols = splitOn(text, '\t');
        if (cols.size() < 4)
            throw std::runtime_error("manifest line " + std::to_string(line) +
                                     ": expected path, width, height, recipe");
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> paths;
        expand(trim(cols[0]), {}, line, paths);
        for (auto& [path, vars] : paths) {
            Entry e;
            e.path = path;
            e.width = std::stoi(cols[1]);
            e.height = std::stoi(cols[2]);
            e.recipe = trim(cols[3]);
            e.line = line;
            if (cols.size() > 4) {
                for (const auto& pair : splitOn(substitute(cols[4], vars), ';')) {
                    auto t = trim(pair);
                    if (t.empty()) continue;
                    auto eq = t.find('=');
                    if (eq == std::string::npos)
                        e.params[t] = "1";
                    else
                        e.params[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
                }
            }
            if (e.width <= 0 || e.height <= 0)
                throw std::runtime_error("manifest line " + std::to_string(line) + ": size of " + path);
            entries.push_back(std::move(e));
        }
    }
    return entries;
}

inline std::vector<Entry> readManifestFile(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    return readManifest(in);
}

} // namespace art
