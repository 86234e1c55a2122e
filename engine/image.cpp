#include <algorithm>
#include <cmath>

#include "engine/detail/draw_list.h"
#include "engine/detail/textures.h"
#include "engine/detail/tree.h"
#include "engine/display.h"

namespace engine {

namespace {
// Window pixels from which a stretched picture is remade at the size it is drawn at (the backgrounds and
// layers over the whole window; small ones cost little to filter).
constexpr double kWorthRemaking = 256 * 256;
std::vector<std::weak_ptr<Image>> playing;
const std::string noPath;
} // namespace

Image::Image(std::vector<std::string> paths) : DisplayObject(Kind::Image), paths_(std::move(paths)) {
    // Every frame is looked up now, so a missing file is reported when the game names it.
    for (const auto& p : paths_)
        detail::imageTexture(p);
}

const std::string& Image::path() const {
    return paths_.empty() ? noPath : paths_[static_cast<std::size_t>(frame_ - 1)];
}

void Image::setSize(double w, double h) {
    DisplayObject::setSize(w, h);
    sizedByHand_ = true;
}

const detail::Texture* Image::frameTexture() const {
    if (sizeFrame_ != frame_ || sizeGeneration_ != detail::textureGeneration()) {
        texture_ = detail::imageTexture(path());
        sizeFrame_ = frame_;
        sizeGeneration_ = detail::textureGeneration();
    }
    return texture_;
}

double Image::width() const {
    if (sizedByHand_) return width_;
    const detail::Texture* t = frameTexture();
    return t ? t->width : 0;
}

double Image::height() const {
    if (sizedByHand_) return height_;
    const detail::Texture* t = frameTexture();
    return t ? t->height : 0;
}

void Image::setFrame(int frame) {
    playing_ = false;
    frame_ = std::clamp(frame, 1, std::max(1, numFrames()));
}

void Image::play(int first, int last, double frameTimeMs, bool loop, std::function<void()> onEnd) {
    if (paths_.empty()) return;
    first_ = std::clamp(first, 1, numFrames());
    last_ = std::clamp(last, first_, numFrames());
    frameTime_ = std::max(1.0, frameTimeMs);
    loop_ = loop;
    onEnd_ = std::move(onEnd);
    elapsed_ = 0;
    frame_ = first_;
    playing_ = true;
    // Only images the tree can own are moved on by the runtime.
    if (auto self = weak_from_this().lock()) detail::trackAnimation(std::static_pointer_cast<Image>(self));
}

void Image::pause() {
    playing_ = false;
}

void Image::advanceAnimation(double dt) {
    if (!playing_) return;
    elapsed_ += dt;
    while (playing_ && elapsed_ >= frameTime_) {
        elapsed_ -= frameTime_;
        if (frame_ < last_) {
            ++frame_;
        } else if (loop_) {
            frame_ = first_;
        } else {
            playing_ = false;
            // The callback may start another animation on this image; take it first.
            auto done = std::move(onEnd_);
            onEnd_ = nullptr;
            if (done) done();
        }
    }
}

void Image::draw(detail::DrawList& list, const Affine& m, double a) const {
    const detail::Texture* t = frameTexture();
    if (!t) return;
    const detail::Box b = detail::localBox(*this);
    Affine at = m;
    const bool exact = list.pixelExact(*t, at, b.x0, b.y0, b.x1, b.y1);
    const SDL_ScaleMode scale = exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
    // A big upright picture stretched in every frame is worth remaking at the size it is drawn at.
    if (!exact && list.splitPictures && m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
        const double w = m.a * (b.x1 - b.x0), h = m.d * (b.y1 - b.y0);
        if (w * h >= kWorthRemaking) detail::wantDrawnSize(path(), int(std::lround(w)), int(std::lround(h)));
    }
    if (list.splitPictures && t->runs)
        list.tiles(t->texture, t->width, t->height, *t->runs, at, b.x0, b.y0, b.x1, b.y1,
                   detail::toSdl(fill_, a), scale);
    else if (list.splitPictures && t->outline)
        list.outline(t->texture, t->width, t->height, *t->outline, at, b.x0, b.y0, b.x1, b.y1,
                     detail::toSdl(fill_, a), scale);
    else
        list.quad(t->texture, at, b.x0, b.y0, b.x1, b.y1, detail::toSdl(fill_, a), t->opaque, scale);
}

void detail::trackAnimation(const std::shared_ptr<Image>& image) {
    // Restarted before the list was tidied (paused and played again, or played again from its end
    // callback): it is already there and must not move on twice a frame.
    for (const auto& w : playing)
        if (w.lock() == image) return;
    playing.push_back(image);
}

void detail::advanceAnimations(double dt) {
    // Walks a copy: an end callback may start new animations.
    auto now = playing;
    for (auto& w : now)
        if (auto img = w.lock(); img && !img->isRemoved()) img->advanceAnimation(dt);
    std::erase_if(playing, [](const std::weak_ptr<Image>& w) {
        auto img = w.lock();
        return !img || !img->isPlaying();
    });
}

void detail::clearAnimations() {
    playing.clear();
}

} // namespace engine
