#pragma once
// The display tree: groups, images, frame images and animations, rectangles, circles, single-line text and
// the native text field. Positions are centres in content space (1190 x 640, y down), rotation is in degrees
// clockwise, colours are 0-255 per channel. The tree owns its children through shared pointers; a removed
// object stays valid while someone still holds it, detached and marked removed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Color {
    double r = 255, g = 255, b = 255;
};

enum class Property { X, Y, XScale, YScale, Rotation, Alpha, Width, Height };
// "x", "y", "xScale", "yScale", "rotation", "alpha", "width", "height"; anything else is empty.
std::optional<Property> propertyFromName(std::string_view name);

class DisplayObject;
class Group;
using ObjectPtr = std::shared_ptr<DisplayObject>;

struct TouchEvent {
    enum Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Began;
    double x = 0, y = 0;           // where the finger is now, content space
    double xStart = 0, yStart = 0; // where this touch began
};
using TouchListener = std::function<bool(const TouchEvent&)>; // true = consumed

// A 2 x 3 affine map from an object's local space to content space: (a c tx; b d ty).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
    Affine operator*(const Affine& o) const;
};

enum class Kind : std::uint8_t { Group, Image, Rect, Circle, Text, TextField };
const char* kindName(Kind kind); // "group", "image", "rect", "circle", "text", "textfield"

namespace detail {
struct DrawList;
struct Texture;
} // namespace detail

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0, alpha = 1;
    bool isVisible = true;
    bool isHitTestable = false; // hit even when invisible or at alpha 0

  private:
    // The fields a hit-test reads sit together at the front, so it touches one or two cache lines of each
    // of the thousands of objects it walks.
    const Kind kind_;

  public:
    // Where the position sits inside the object's own box: 0.5, 0.5 is the centre (groups ignore it).
    double anchorX = 0.5, anchorY = 0.5;

  protected:
    double width_ = 0, height_ = 0;

  private:
    // The rotation's sine and cosine, kept until the rotation changes.
    mutable double trigRotation_ = 0, cos_ = 1, sin_ = 0;
    std::uint32_t touchTakers_ = 0;

  public:
    Kind kind() const { return kind_; }
    // Unscaled, local size. Text measures itself; a group spans its children.
    virtual double width() const { return width_; }
    virtual double height() const { return height_; }
    virtual void setSize(double w, double h);

    double get(Property p) const;
    void set(Property p, double value);

    // Fill colour of rectangles and circles, tint of images and text (white leaves them as drawn).
    void setFill(Color c) { fill_ = c; }
    Color fill() const { return fill_; }

    void setTouchListener(TouchListener listener);
    void clearTouchListener() { setTouchListener(nullptr); }
    bool hasTouchListener() const { return static_cast<bool>(touch_); }
    // How many objects in this subtree (itself included) take touches: a listener, or a text field. A touch
    // skips the subtrees where nothing would hear it.
    std::uint32_t touchTakers() const { return touchTakers_; }
    bool dispatchTouch(const TouchEvent& e); // calls the listener; false when there is none

    void removeSelf();
    bool isRemoved() const { return removed_; }
    Group* parent() const { return parent_; }
    void toFront();
    void toBack();

    // A number unique for the run, in creation order; the automation interface names objects by it.
    std::uint64_t id() const { return id_; }

    // Effective values after every parent transform, for hit-tests, tests and the automation interface.
    Affine worldTransform() const;
    Affine localTransform() const {
        if (rotation != trigRotation_) updateTrig();
        return {cos_ * xScale, sin_ * xScale, -sin_ * yScale, cos_ * yScale, x, y};
    }
    double effectiveAlpha() const;
    bool effectiveVisible() const;
    // Axis-aligned bounds in content space of the transformed box: centre and size.
    struct Bounds {
        double x = 0, y = 0, width = 0, height = 0;
    };
    Bounds contentBounds() const;
    // True when the content point lies inside the transformed box (circles: the circle).
    bool containsPoint(double cx, double cy) const;

    // Drawing is the renderer's business; objects describe themselves into the frame's draw list.
    virtual void draw(detail::DrawList& list, const Affine& world, double alpha) const = 0;
    // Local-space hit-test of the object's own shape (a group: of any child that can be hit).
    bool hitLocal(double lx, double ly) const;
    // The same for a point in the parent's space, without inverting the transform (no division): touches
    // test thousands of objects.
    bool hitFromParent(double px, double py) const;

  protected:
    explicit DisplayObject(Kind kind);
    Color fill_;

  private:
    friend class Group;
    void markRemoved();
    void updateTrig() const;
    void addTouchTakers(std::int64_t delta); // here and in every group above
    Group* parent_ = nullptr;
    std::size_t slot_ = 0; // where it sits among its parent's children (see Group::firstSlot_)
    bool removed_ = false;
    std::uint64_t id_;
    TouchListener touch_;
};

class Group : public DisplayObject {
  public:
    Group() : DisplayObject(Kind::Group) {}
    ~Group() override;
    double width() const override;
    double height() const override;
    void setSize(double, double) override {} // a group's size is that of its children

    // Moves the child here on top of the others, taking it out of any other group first.
    void insert(ObjectPtr child);
    std::size_t numChildren() const {
        compact();
        return children_.size();
    }
    ObjectPtr child(std::size_t i) const {
        compact();
        return i < children_.size() ? children_[i] : nullptr;
    }
    const std::deque<ObjectPtr>& children() const {
        compact();
        return children_;
    }
    // Removes every child (each becomes removed).
    void removeAll();

    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;

  private:
    friend class DisplayObject;
    void detach(DisplayObject* child);
    bool hitChildren(double lx, double ly) const;
    Bounds localChildBounds() const;
    // Closes the gaps that removals left, once, before the children are next looked at.
    void compact() const;
    void renumber(std::size_t from) const;
    // A child taken out from either end goes at once (a deque); one from the middle leaves an empty slot
    // that the next look at the children closes, so removing children in any order costs the same for each.
    // A child's slot_ less firstSlot_ is its place in the deque.
    mutable std::deque<ObjectPtr> children_;
    mutable std::size_t firstSlot_ = 0;
    mutable std::size_t gaps_ = 0;
};

// One file, or a list of files showing one frame (1-based), optionally played as an animation.
class Image : public DisplayObject {
  public:
    explicit Image(std::vector<std::string> paths);

    void setFrame(int frame); // clamps to 1..numFrames and stops a running animation
    int frame() const { return frame_; }
    int numFrames() const { return static_cast<int>(paths_.size()); }
    const std::string& path() const; // the file of the frame shown

    // Plays frames first..last, one every frameTimeMs, once (then onEnd) or looped.
    void play(int first, int last, double frameTimeMs, bool loop, std::function<void()> onEnd = {});
    void pause();
    bool isPlaying() const { return playing_; }
    // Natural size is the file's; a set size stretches the picture to it.
    void setSize(double w, double h) override;
    double width() const override;
    double height() const override;
    // Moves a running animation on by a frame's time; the runtime calls this once a frame.
    void advanceAnimation(double dtMs);

    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;

  private:
    std::vector<std::string> paths_;
    int frame_ = 1;
    bool sizedByHand_ = false;
    bool playing_ = false, loop_ = false;
    int first_ = 1, last_ = 1;
    double frameTime_ = 100, elapsed_ = 0;
    std::function<void()> onEnd_;
    // The natural size of the frame shown, looked up once per frame change.
    const detail::Texture* frameTexture() const;
    mutable const detail::Texture* texture_ = nullptr;
    mutable int sizeFrame_ = 0;
    mutable std::uint64_t sizeGeneration_ = 0;
};

class Rect : public DisplayObject {
  public:
    Rect(double w, double h);
    void setStroke(Color c, double width) {
        stroke_ = c;
        strokeWidth_ = width;
    }
    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;

  private:
    Color stroke_;
    double strokeWidth_ = 0;
};

class Circle : public DisplayObject {
  public:
    explicit Circle(double radius);
    double radius;
    double width() const override { return 2 * radius; }
    double height() const override { return 2 * radius; }
    void setSize(double w, double h) override { radius = std::min(w, h) / 2; }
    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;
};

inline bool DisplayObject::hitFromParent(double px, double py) const {
    const double dx = px - x, dy = py - y;
    // The point turned back into the object's axes, still scaled: u = lx * xScale, v = ly * yScale.
    double u = dx, v = dy;
    if (rotation != 0) {
        if (rotation != trigRotation_) updateTrig();
        u = cos_ * dx + sin_ * dy;
        v = -sin_ * dx + cos_ * dy;
    }
    const double sx = xScale, sy = yScale;
    if (sx == 0 || sy == 0) return false;
    if (kind_ == Kind::Group) return hitLocal(u / sx, v / sy);
    if (kind_ == Kind::Circle) {
        const double r = static_cast<const Circle*>(this)->radius;
        const double cu = u - (0.5 - anchorX) * 2 * r * sx, cv = v - (0.5 - anchorY) * 2 * r * sy;
        // (cu / sx)^2 + (cv / sy)^2 <= r^2, multiplied through by sx^2 sy^2.
        return cu * cu * sy * sy + cv * cv * sx * sx <= r * r * sx * sx * sy * sy;
    }
    const double w = kind_ == Kind::Image ? width() : width_, h = kind_ == Kind::Image ? height() : height_;
    const double a0 = -anchorX * w * sx, a1 = a0 + w * sx, b0 = -anchorY * h * sy, b1 = b0 + h * sy;
    return u >= std::min(a0, a1) && u <= std::max(a0, a1) && v >= std::min(b0, b1) && v <= std::max(b0, b1);
}

// Single-line text in the game font; width() and height() are the measured size of what is drawn.
class Text : public DisplayObject {
  public:
    Text(std::string utf8, double size);
    void setText(std::string utf8);
    const std::string& text() const { return text_; }
    void setColor(Color c) { setFill(c); }
    double fontSize() const { return size_; }
    void setFontSize(double size);
    double width() const override { return width_; }
    double height() const override { return height_; }
    void setSize(double, double) override {} // measured, not set
    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;

  private:
    void measure();
    std::string text_;
    double size_;
};

// The native single-line entry: drawn on top of everything, with a caret while focused. Typed text arrives
// from the keyboard (SDL text input) or from the automation interface; Enter submits.
class TextField : public DisplayObject {
  public:
    TextField(double w, double h);
    ~TextField() override;
    const std::string& text() const { return text_; }
    void setText(std::string utf8); // trimmed to the maximum length, refused characters dropped
    void setMaxLength(std::size_t bytes);
    void setFilter(std::function<bool(char32_t)> accept) { filter_ = std::move(accept); }
    void setOnSubmit(std::function<void()> onSubmit) { onSubmit_ = std::move(onSubmit); }
    void setPlaceholder(std::string utf8) { placeholder_ = std::move(utf8); }
    const std::string& placeholderText() const { return placeholder_; }
    // Text size in content units (0: sized to the field's height), centred or from the left, and whether the
    // field draws its own white box (off when it lies over a text box of the artwork).
    void setFontSize(double size) { fontSize_ = size; }
    double fontSize() const { return fontSize_; }
    void setCentered(bool centered) { centered_ = centered; }
    bool centered() const { return centered_; }
    void setBackground(bool drawn) { background_ = drawn; }
    bool hasBackground() const { return background_; }
    void focus();
    void blur();
    bool isFocused() const;

    // Input, from the keyboard or the automation interface.
    void typeText(std::string_view utf8);
    void backspace();
    void submit();

    void draw(detail::DrawList& list, const Affine& world, double alpha) const override;

  private:
    std::string text_, placeholder_;
    std::size_t maxLength_ = 0; // 0 = unlimited
    double fontSize_ = 0;
    bool centered_ = false, background_ = true;
    std::function<bool(char32_t)> filter_;
    std::function<void()> onSubmit_;
};

// The focused text field, if any (one at a time).
TextField* focusedTextField();

// Factories create the object inside a parent group (the stage when null), on top of its siblings.
std::shared_ptr<Group> newGroup(Group* parent = nullptr);
std::shared_ptr<Image> newImage(Group* parent,
                                const std::string& path); // "image/home/bolla.png", natural size
std::shared_ptr<Image> newImageRect(Group* parent, const std::string& path, double w, double h);
std::shared_ptr<Image> newImageFrames(Group* parent, std::vector<std::string> paths); // a frame image
std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h);
std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, double size);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y, double size);
std::shared_ptr<TextField> newTextField(Group* parent, double x, double y, double w, double h);

// The desktop has no status bar and never dims; the calls are kept so the game reads the same everywhere.
// Decodes, on a worker thread, the pictures that lie directly in these folders under the assets
// ("image/finale") and are not loaded yet, so that a screen built a moment later finds them ready instead of
// decoding them on its frame. A picture asked for before the worker reached it is decoded there and then, as
// without this; pictures of an earlier call that were never shown are let go. Where no thread can be started
// (the browser) they are decoded one at a time in the frames' spare time instead.
void preloadImages(const std::vector<std::string>& folders);
// Decodes these pictures ("image/impostazioni/impostazioni_pop.png") on a worker as well, for a part of the
// open screen that will soon show them (a pop-up); pictures asked for ahead before are kept. A picture still
// on its way (the browser's second package) is left to be decoded when it is shown.
void preloadPictures(const std::vector<std::string>& paths);
// How many pictures frames have decoded in this process without their having been asked for ahead: each made
// its frame wait for a whole decoding (for tests and benches).
std::size_t picturesNotForeseen();

void setStatusBarHidden(bool hidden);
void setIdleTimerDisabled(bool disabled);

} // namespace engine
