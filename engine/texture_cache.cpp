#include <string>
#include <unordered_map>

#include <SDL_image.h>

#include "engine/detail/fonts.h"
#include "engine/detail/textures.h"
#include "engine/options.h"
#include "engine/runtime.h"

namespace engine::detail {

namespace {
struct TextEntry {
    Texture texture;
    std::uint64_t lastUsed = 0;
};

SDL_Renderer* renderer = nullptr;
std::unordered_map<std::string, Texture> images; // a missing file stays as an empty entry
std::unordered_map<std::string, TextEntry> texts;
std::uint64_t generation = 1;
std::uint64_t frameNow = 0;

// Rendered text not drawn for this many frames is let go.
constexpr std::uint64_t textKeepFrames = 300;

// True when every pixel is fully opaque: a picture without an alpha channel, or one whose alpha is 255
// throughout (a background saved with a channel it does not use).
bool everyPixelOpaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (!f->Amask) {
        if (SDL_HasColorKey(s)) return false;
        if (f->palette)
            for (int i = 0; i < f->palette->ncolors; ++i)
                if (f->palette->colors[i].a != 255) return false;
        return true;
    }
    if (f->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

Texture fromSurface(SDL_Surface* surface, bool checkOpaque) {
    Texture t;
    if (!surface) return t;
    t.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (t.texture) {
        t.width = surface->w;
        t.height = surface->h;
        t.opaque = checkOpaque && everyPixelOpaque(surface);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
    return t;
}
} // namespace

void setTextureRenderer(SDL_Renderer* r) {
    releaseTextures();
    renderer = r;
}

const Texture* imageTexture(const std::string& path) {
    if (!renderer) return nullptr;
    auto it = images.find(path);
    if (it == images.end()) {
        // A damaged file fails to decode like a missing one, and counts the same.
        Texture t = fromSurface(IMG_Load(assetPath(path).c_str()), true);
        if (!t.texture) reportContractError("missing image: " + path);
        it = images.emplace(path, t).first;
    }
    return it->second.texture ? &it->second : nullptr;
}

const Texture* textTexture(const std::string& utf8, int pixelSize) {
    if (!renderer || utf8.empty() || pixelSize <= 0) return nullptr;
    std::string key = std::to_string(pixelSize);
    key += '\x1f';
    key += utf8;
    auto it = texts.find(key);
    if (it == texts.end()) {
        TTF_Font* font = gameFont(pixelSize);
        if (!font) return nullptr;
        TextEntry e;
        e.texture =
            fromSurface(TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255}), false);
        it = texts.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frameNow;
    return it->second.texture.texture ? &it->second.texture : nullptr;
}

std::uint64_t textureGeneration() {
    return generation;
}

void textureFrameDone(std::uint64_t frame) {
    frameNow = frame;
    if (frame % 60 != 0) return;
    bool any = false;
    for (auto it = texts.begin(); it != texts.end();) {
        if (frame - it->second.lastUsed > textKeepFrames) {
            if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
            it = texts.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any) ++generation;
}

void releaseTextures() {
    for (auto& [path, t] : images)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [key, e] : texts)
        if (e.texture.texture) SDL_DestroyTexture(e.texture.texture);
    images.clear();
    texts.clear();
    ++generation;
}

} // namespace engine::detail
