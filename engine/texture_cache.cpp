#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL_image.h>

#include "engine/detail/asset_arrival.h"
#include "engine/detail/fonts.h"
#include "engine/detail/textures.h"
#include "engine/options.h"
#include "engine/runtime.h"
#include "engine/threads.h"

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

// The picture cut into tiles of 32 texels, each wholly transparent, wholly opaque or mixed, judged with one
// texel around it (filtering reads that far), and the non-empty ones joined into runs along each row. None
// when fewer than a quarter of the tiles are empty or opaque: then the whole quad is as cheap.
std::shared_ptr<const std::vector<TileRun>> tileRuns(SDL_Surface* s) {
    constexpr int tile = 32;
    const SDL_PixelFormat* f = s->format;
    // Small pictures (the pieces, the bubbles) stay whole: for them the renderer's cost per triangle
    // outweighs the pixels saved.
    if (!f->Amask || f->BytesPerPixel != 4 || s->w * s->h < 256 * 256) return nullptr;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
    const int shift = f->Ashift;
    auto alpha = [&](int x, int y) {
        return (reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] >>
                shift) &
               0xff;
    };
    auto runs = std::make_shared<std::vector<TileRun>>();
    int tiles = 0, plain = 0; // plain: wholly empty or wholly opaque
    for (int ty = 0; ty < s->h; ty += tile) {
        int kindBefore = -1; // 0 empty, 1 opaque, 2 mixed
        for (int tx = 0; tx < s->w; tx += tile) {
            Uint32 lo = 255, hi = 0;
            for (int y = std::max(0, ty - 1); y < std::min(s->h, ty + tile + 1) && (lo == 255 || hi == 0);
                 ++y)
                for (int x = std::max(0, tx - 1); x < std::min(s->w, tx + tile + 1); ++x) {
                    const Uint32 a = alpha(x, y);
                    lo = std::min(lo, a), hi = std::max(hi, a);
                }
            const int kind = hi == 0 ? 0 : lo == 255 ? 1 : 2;
            ++tiles;
            plain += kind != 2;
            const int x1 = std::min(s->w, tx + tile), y1 = std::min(s->h, ty + tile);
            if (kind == 0) {
                kindBefore = 0;
                continue;
            }
            if (kind == kindBefore)
                runs->back().x1 = x1;
            else
                runs->push_back({tx, ty, x1, y1, kind == 1});
            kindBefore = kind;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return plain * 4 >= tiles ? runs : nullptr; // worth it from a quarter of the picture on
}

struct Decoded {
    SDL_Surface* surface = nullptr; // null: missing or damaged
    bool opaque = false;
    std::shared_ptr<const std::vector<TileRun>> runs;
};

// The renderer's texture format for pictures with an alpha channel: decoded pictures are converted to it on
// the worker, so that making the texture is a plain copy.
std::atomic<Uint32> alphaTextureFormat{SDL_PIXELFORMAT_UNKNOWN};

Decoded decode(const std::string& file) {
    Decoded d;
    d.surface = IMG_Load(file.c_str());
    const Uint32 format = alphaTextureFormat;
    if (d.surface && d.surface->format->Amask && format != SDL_PIXELFORMAT_UNKNOWN &&
        d.surface->format->format != format) {
        if (SDL_Surface* converted = SDL_ConvertSurfaceFormat(d.surface, format, 0)) {
            SDL_FreeSurface(d.surface);
            d.surface = converted;
        }
    }
    d.opaque = d.surface && everyPixelOpaque(d.surface);
    if (d.surface && !d.opaque) d.runs = tileRuns(d.surface);
    return d;
}

// Pictures decoded ahead of need on a worker thread, waiting to become textures on the frame that first
// draws or measures them. Textures themselves are made on the one thread, as the renderer requires.
class Preloader {
  public:
    ~Preloader() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (auto& w : workers_)
            w.join();
        dropAll();
    }

    void add(const std::string& path, const std::string& file) {
        std::lock_guard lock(mutex_);
        if (ready_.count(path) || busy_.count(path)) return;
        for (const auto& q : queue_)
            if (q.first == path) return;
        queue_.emplace_back(path, file);
        while (workers_.size() < kWorkers && workerThreadsAvailable())
            workers_.emplace_back([this] { loop(); });
        changed_.notify_all();
    }

    // The picture if it was handed to the workers: ready, waited for, or taken off the queue and decoded
    // here. Nothing when it never was.
    std::optional<Decoded> take(const std::string& path) {
        std::unique_lock lock(mutex_);
        if (busy_.count(path)) changed_.wait(lock, [&] { return !busy_.count(path); });
        if (auto it = ready_.find(path); it != ready_.end()) {
            Decoded d = it->second;
            ready_.erase(it);
            return d;
        }
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if (it->first == path) {
                const std::string file = it->second;
                queue_.erase(it);
                lock.unlock();
                return decode(file);
            }
        return std::nullopt;
    }

    // Any one picture that is ready, to be made a texture ahead of need. Without workers (the browser) the
    // next one waiting is decoded here, one a call, on the frame's spare time.
    std::optional<std::pair<std::string, Decoded>> takeReady() {
        std::unique_lock lock(mutex_);
        if (ready_.empty() && workers_.empty() && !queue_.empty()) {
            auto [path, file] = queue_.front();
            queue_.pop_front();
            lock.unlock();
            return std::pair<std::string, Decoded>(path, decode(file));
        }
        if (ready_.empty()) return std::nullopt;
        auto it = ready_.begin();
        std::pair<std::string, Decoded> out = *it;
        ready_.erase(it);
        return out;
    }

    // Pictures decoded for a screen that never showed them are let go when the next screen asks for its own.
    void dropAll() {
        std::lock_guard lock(mutex_);
        queue_.clear();
        for (auto& [path, d] : ready_)
            if (d.surface) SDL_FreeSurface(d.surface);
        ready_.clear();
    }

  private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                SDL_TLSCleanup(); // what SDL keeps for this thread goes with it
                return;
            }
            auto [path, file] = queue_.front();
            queue_.pop_front();
            busy_.insert(path);
            lock.unlock();
            const Decoded d = decode(file);
            lock.lock();
            ready_[path] = d;
            busy_.erase(path);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, std::string>> queue_; // path, file
    static constexpr std::size_t kWorkers = 3;
    std::unordered_map<std::string, Decoded> ready_;
    std::unordered_set<std::string> busy_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

Preloader& preloader() {
    static Preloader p;
    return p;
}

Texture fromSurface(SDL_Surface* surface, bool opaque) {
    Texture t;
    if (!surface) return t;
    t.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (t.texture) {
        t.width = surface->w;
        t.height = surface->h;
        t.opaque = opaque;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
    return t;
}
} // namespace

void setTextureRenderer(SDL_Renderer* r) {
    releaseTextures();
    renderer = r;
    SDL_RendererInfo info{};
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    if (r && SDL_GetRendererInfo(r, &info) == 0)
        for (Uint32 i = 0; i < info.num_texture_formats && format == SDL_PIXELFORMAT_UNKNOWN; ++i)
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) format = info.texture_formats[i];
    alphaTextureFormat = format;
}

namespace {
// Makes textures of pictures the workers have ready, for up to `budgetMs` of this frame, so that the frame
// that builds a screen finds them made.
void makeReadyTextures(double budgetMs) {
    if (!renderer) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    while (static_cast<double>(SDL_GetPerformanceCounter() - start) / perMs < budgetMs) {
        auto ready = preloader().takeReady();
        if (!ready) return;
        auto& [path, d] = *ready;
        // A damaged file is left for the game to name, which reports it.
        if (!d.surface || images.count(path)) {
            if (d.surface) SDL_FreeSurface(d.surface);
            continue;
        }
        Texture t = fromSurface(d.surface, d.opaque);
        t.runs = d.runs;
        if (t.texture) images.emplace(path, t);
    }
}
} // namespace

const Texture* imageTexture(const std::string& path) {
    if (!renderer) return nullptr;
    auto it = images.find(path);
    if (it == images.end() && assetOnItsWay(assetPath(path))) {
        // Not here yet, and not missing either: nothing is drawn, and the game holds until it has arrived,
        // when every image looks its picture up again.
        holdUntilAssetsArrive([] { ++generation; });
        return nullptr;
    }
    if (it == images.end()) {
        // A damaged file fails to decode like a missing one, and counts the same.
        std::optional<Decoded> d = preloader().take(path);
        if (!d) d = decode(assetPath(path));
        Texture t = fromSurface(d->surface, d->opaque);
        t.runs = d->runs;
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
    makeReadyTextures(1.5);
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
    preloader().dropAll();
}

void preloadFolders(const std::vector<std::string>& folders) {
    if (!renderer) return;
    // A screen whose pictures are still on their way is held back until they are here, and they are
    // decoded then: so the screen is never built without them.
    for (const std::string& folder : folders)
        if (assetOnItsWay(assetPath(folder))) {
            holdUntilAssetsArrive([folders] { preloadFolders(folders); });
            return;
        }
    preloader().dropAll();
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(assetPath(folder), error)) {
            if (!entry.is_regular_file(error) || entry.path().extension() != ".png") continue;
            const std::string path = folder + "/" + entry.path().filename().string();
            if (!images.count(path)) preloader().add(path, entry.path().string());
        }
    }
}

} // namespace engine::detail

void engine::preloadImages(const std::vector<std::string>& folders) {
    detail::preloadFolders(folders);
}
