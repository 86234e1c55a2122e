#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <limits>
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
#include "engine/detail/threads.h"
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
std::size_t notForeseen = 0; // pictures decoded on a frame without having been asked for ahead
std::atomic<bool> exactPictures{true};
// The size each big stretched picture was drawn at lately and on how many draws in a row; `asked` once it
// was handed to a worker to remake at that size (see wantDrawnSize).
struct DrawnSize {
    int width = 0, height = 0, times = 0;
    bool asked = false;
};
std::unordered_map<std::string, DrawnSize> drawnSizes;
// Draws in a row at one size before a picture is remade at it: one tweened in from another size, or drawn
// at two sizes, keeps its own.
constexpr int kSteadyDraws = 30;
// What the preloader's key of a picture made at its drawn size starts with.
constexpr char kResized = '\x01';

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
// when fewer than an eighth of the tiles are empty or opaque: then the whole quad is as cheap. (The
// vignette most screens lay over everything has a fifth of its tiles empty, in its middle.)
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
    return plain * 8 >= tiles ? runs : nullptr; // worth it from an eighth of the picture on
}

// The outline of a picture's visible part: its box of texels that are not wholly transparent, with the four
// corners cut at 45 degrees as far in as they stay clear of them, every such texel taken with a texel all
// around it (filtering reads less far than that). The extremes of x + y and x - y along a row lie at its
// first and last visible texel, so only the ends of each row are read. None when it would spare less than
// a quarter of the quad, or the picture shows nothing: a disc (the bubbles) spares a seventh, and on Mesa's
// software OpenGL the polygon's extra triangles and its slanted edges then cost more than the pixels left
// out.
std::shared_ptr<const std::vector<SDL_FPoint>> outlineOf(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (!f->Amask || f->BytesPerPixel != 4) return nullptr;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return nullptr;
    auto visible = [&](int x, int y) {
        return (reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x] &
                f->Amask) != 0;
    };
    constexpr int kNone = 1 << 30;
    int minX = kNone, maxX = -kNone, minY = kNone, maxY = -kNone;
    int minSum = kNone, maxSum = -kNone, minDiff = kNone, maxDiff = -kNone; // of x + y and x - y
    for (int y = 0; y < s->h; ++y) {
        int first = 0;
        while (first < s->w && !visible(first, y))
            ++first;
        if (first == s->w) continue;
        int last = s->w - 1;
        while (!visible(last, y))
            --last;
        // Texel (x, y) spans [x, x + 1] x [y, y + 1]; with its margin, [x - 1, x + 2] x [y - 1, y + 2].
        minX = std::min(minX, first - 1), maxX = std::max(maxX, last + 2);
        minY = std::min(minY, y - 1), maxY = std::max(maxY, y + 2);
        minSum = std::min(minSum, first + y - 2), maxSum = std::max(maxSum, last + y + 4);
        minDiff = std::min(minDiff, first - y - 3), maxDiff = std::max(maxDiff, last - y + 3);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (minX == kNone) return nullptr;
    // The box, clipped to the picture, then cut by each diagonal: keep a * x + b * y <= limit.
    std::vector<SDL_FPoint> poly = {{float(std::max(minX, 0)), float(std::max(minY, 0))},
                                    {float(std::min(maxX, s->w)), float(std::max(minY, 0))},
                                    {float(std::min(maxX, s->w)), float(std::min(maxY, s->h))},
                                    {float(std::max(minX, 0)), float(std::min(maxY, s->h))}};
    auto cut = [&poly](double a, double b, double limit) {
        std::vector<SDL_FPoint> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
            const double fp = a * p.x + b * p.y - limit, fq = a * q.x + b * q.y - limit;
            if (fp <= 0) kept.push_back(p);
            if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
                const double t = fp / (fp - fq);
                kept.push_back({float(p.x + t * (q.x - p.x)), float(p.y + t * (q.y - p.y))});
            }
        }
        poly = std::move(kept);
    };
    cut(1, 1, maxSum);
    cut(-1, -1, -minSum);
    cut(1, -1, maxDiff);
    cut(-1, 1, -minDiff);
    double area = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint p = poly[i], q = poly[(i + 1) % poly.size()];
        area += double(p.x) * q.y - double(q.x) * p.y;
    }
    if (poly.size() < 3 || std::abs(area) / 2 > 0.75 * s->w * s->h) return nullptr;
    return std::make_shared<const std::vector<SDL_FPoint>>(std::move(poly));
}

// The picture resampled to w x h, each texel mixed from the four nearest as a GPU's linear filter mixes them:
// what the window drew from the original each frame, made once. Null when it cannot be made.
SDL_Surface* scaledPicture(SDL_Surface* s, int w, int h) {
    // The resampler takes four bytes a texel, the same format on both sides, and no colour key.
    SDL_Surface* source = s;
    if (s->format->BytesPerPixel != 4 || SDL_HasColorKey(s))
        source = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!source) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, source->format->format);
    if (out && SDL_SoftStretchLinear(source, nullptr, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        out = nullptr;
    }
    if (source != s) SDL_FreeSurface(source);
    return out;
}

struct Decoded {
    SDL_Surface* surface = nullptr; // null: missing or damaged
    int width = 0, height = 0;      // the picture's own size, which a scaled surface no longer has
    bool opaque = false;
    std::shared_ptr<const std::vector<TileRun>> runs;
    std::shared_ptr<const std::vector<SDL_FPoint>> outline;
};

// The renderer's texture format for pictures with an alpha channel: decoded pictures are converted to it on
// the worker, so that making the texture is a plain copy.
std::atomic<Uint32> alphaTextureFormat{SDL_PIXELFORMAT_UNKNOWN};

// The picture of a file, at its own size or, given one, at w x h.
Decoded decode(const std::string& file, int w = 0, int h = 0) {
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
    if (!d.surface) return d;
    d.width = d.surface->w;
    d.height = d.surface->h;
    d.opaque = everyPixelOpaque(d.surface);
    if (!d.opaque) d.runs = tileRuns(d.surface);
    if (!d.opaque && !d.runs) d.outline = outlineOf(d.surface);
    if (w > 0 && h > 0 && (w != d.width || h != d.height)) {
        SDL_Surface* scaled = scaledPicture(d.surface, w, h);
        SDL_FreeSurface(d.surface);
        d.surface = scaled;
    }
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

    void add(const std::string& path, const std::string& file, int w = 0, int h = 0) {
        std::lock_guard lock(mutex_);
        if (ready_.count(path) || busy_.count(path)) return;
        for (const auto& q : queue_)
            if (q.path == path) return;
        queue_.push_back({path, file, w, h});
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
            if (it->path == path) {
                const Job job = *it;
                queue_.erase(it);
                lock.unlock();
                return decode(job.file, job.width, job.height);
            }
        return std::nullopt;
    }

    // Any one picture that is ready, to be made a texture ahead of need. Without workers (the browser) the
    // next one waiting is decoded here, one a call, on the frame's spare time.
    std::optional<std::pair<std::string, Decoded>> takeReady() {
        std::unique_lock lock(mutex_);
        if (ready_.empty() && workers_.empty() && !queue_.empty()) {
            const Job job = queue_.front();
            queue_.pop_front();
            lock.unlock();
            return std::pair<std::string, Decoded>(job.path, decode(job.file, job.width, job.height));
        }
        if (ready_.empty()) return std::nullopt;
        auto it = ready_.begin();
        std::pair<std::string, Decoded> out = *it;
        ready_.erase(it);
        return out;
    }

    // Until the workers have decoded everything handed to them.
    void waitUntilDecoded() {
        std::unique_lock lock(mutex_);
        if (workers_.empty()) return;
        changed_.wait(lock, [this] { return queue_.empty() && busy_.empty(); });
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
            const Job job = queue_.front();
            queue_.pop_front();
            busy_.insert(job.path);
            lock.unlock();
            const Decoded d = decode(job.file, job.width, job.height);
            lock.lock();
            ready_[job.path] = d;
            busy_.erase(job.path);
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    struct Job {
        std::string path, file;
        int width = 0, height = 0; // the size to make it at, or 0 for its own
    };
    std::deque<Job> queue_;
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

// The texture of a surface that stands for a picture of width x height texels (its own size unless given).
Texture fromSurface(SDL_Surface* surface, bool opaque, int width = 0, int height = 0) {
    Texture t;
    if (!surface) return t;
    t.texture = SDL_CreateTextureFromSurface(renderer, surface);
    if (t.texture) {
        t.texelWidth = surface->w;
        t.texelHeight = surface->h;
        t.width = width > 0 ? width : surface->w;
        t.height = height > 0 ? height : surface->h;
        t.opaque = opaque;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_FreeSurface(surface);
    return t;
}

// A decoded picture as a texture, with the parts a window draws instead of its whole quad.
Texture fromDecoded(const Decoded& d) {
    Texture t = fromSurface(d.surface, d.opaque, d.width, d.height);
    t.runs = d.runs;
    t.outline = d.outline;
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
        if (d.surface && !path.empty() && path[0] == kResized) {
            // The picture at the size it is drawn at takes the place of the one it was made from.
            auto known = images.find(path.substr(1));
            if (known != images.end() && known->second.texture) {
                Texture t = fromDecoded(d);
                if (t.texture) {
                    SDL_DestroyTexture(known->second.texture);
                    known->second = t;
                    ++generation;
                }
                continue;
            }
        }
        // A damaged file is left for the game to name, which reports it.
        if (!d.surface || images.count(path)) {
            if (d.surface) SDL_FreeSurface(d.surface);
            continue;
        }
        Texture t = fromDecoded(d);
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
        if (!d) {
            ++notForeseen;
            d = decode(assetPath(path));
        }
        Texture t = fromDecoded(*d);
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

void wantDrawnSize(const std::string& path, int width, int height) {
    if (!exactPictures || !renderer || width <= 0 || height <= 0) return;
    DrawnSize& d = drawnSizes[path];
    if (d.asked) return;
    if (d.width != width || d.height != height) d = {width, height, 0, false};
    if (++d.times < kSteadyDraws) return;
    d.asked = true;
    preloader().add(kResized + path, assetPath(path), width, height);
}

void setPixelExactPictures(bool on) {
    exactPictures = on;
}

bool pixelExactPictures() {
    return exactPictures;
}

void textureFrameDone(std::uint64_t frame) {
    frameNow = frame;
    if (hasRuntime() && runtime().headless()) {
        // Headless, game time waits for the pictures handed to the workers: the same frame finds the same
        // textures made however fast the machine's threads run.
        preloader().waitUntilDecoded();
        makeReadyTextures(std::numeric_limits<double>::infinity());
    } else {
        makeReadyTextures(1.5);
    }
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
    drawnSizes.clear();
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

void preloadFiles(const std::vector<std::string>& paths) {
    if (!renderer) return;
    for (const std::string& path : paths) {
        const std::string file = assetPath(path);
        if (!images.count(path) && !assetOnItsWay(file)) preloader().add(path, file);
    }
}

} // namespace engine::detail

void engine::preloadPictures(const std::vector<std::string>& paths) {
    detail::preloadFiles(paths);
}

std::size_t engine::picturesNotForeseen() {
    return detail::notForeseen;
}

void engine::preloadImages(const std::vector<std::string>& folders) {
    detail::preloadFolders(folders);
}
