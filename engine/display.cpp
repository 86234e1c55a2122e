/*
 * Builds, measures, hit-tests and draws the display tree, working through the transforms of each
 * object's ancestors. A group owns its children in a deque, in drawing order, where removing one
 * from the middle leaves a null hole. A child's index is its slot_ minus the group's firstSlot_,
 * and compact() closes the holes before a walk or reordering that cannot meet them. Each object
 * also counts the touch takers in its subtree, which insert(), detach() and removeAll() pass on to
 * the ancestors. Removal marks a whole subtree, after which insert() refuses it.
 */
#include "engine/display.h"

#include <cmath>
#include <limits>

#include "engine/detail/draw_list.h"
#include "engine/detail/tree.h"
#include "engine/runtime.h"

namespace engine {

namespace {
// Starts at 1 so that objects made before the first reset leave 0 free.
std::uint64_t nextObjectId = 1;
constexpr double degToRad = 3.14159265358979323846 / 180.0;
} // namespace

// The stage takes 0, so the game's own objects count from 1.
void detail::resetObjectIds() {
    nextObjectId = 0;
}

detail::Box detail::localBox(const DisplayObject& o) {
    const double w = o.width(), h = o.height();
    // The origin is the anchor point: a width of 100 with anchorX 0.5 spans -50 to 50, and with
    // anchorX 0 it spans 0 to 100.
    return {-o.anchorX * w, -o.anchorY * h, (1 - o.anchorX) * w, (1 - o.anchorY) * h};
}

std::optional<Property> propertyFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Property> names[] = {{"x", Property::X},
                                                                      {"y", Property::Y},
                                                                      {"xScale", Property::XScale},
                                                                      {"yScale", Property::YScale},
                                                                      {"rotation", Property::Rotation},
                                                                      {"alpha", Property::Alpha},
                                                                      {"width", Property::Width},
                                                                      {"height", Property::Height}};
    // The match is exact, case included, so "xscale" finds nothing.
    for (const auto& [n, p] : names)
        if (n == name) return p;
    return std::nullopt;
}

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Group:
        return "group";
    case Kind::Image:
        return "image";
    case Kind::Rect:
        return "rect";
    case Kind::Circle:
        return "circle";
    case Kind::Text:
        return "text";
    case Kind::TextField:
        return "textfield";
    }
    return "object";
}

Affine Affine::operator*(const Affine& o) const {
    // The product applies `o` first and then this transform, so a parent's transform goes on the
    // left. With a parent scaled by 2 at x 10 and a child at x 5, tx becomes 2 * 5 + 10 = 20.
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

DisplayObject::DisplayObject(Kind kind)
    // A text field takes touches of its own: they give it the keyboard.
    : kind_(kind), touchTakers_(kind == Kind::TextField ? 1 : 0), id_(nextObjectId++) {}
DisplayObject::~DisplayObject() = default;

void DisplayObject::setSize(double w, double h) {
    // A negative size becomes 0, so a local box never turns inside out.
    width_ = std::max(0.0, w);
    height_ = std::max(0.0, h);
}

double DisplayObject::get(Property p) const {
    switch (p) {
    case Property::X:
        return x;
    case Property::Y:
        return y;
    case Property::XScale:
        return xScale;
    case Property::YScale:
        return yScale;
    case Property::Rotation:
        return rotation;
    case Property::Alpha:
        return alpha;
    case Property::Width:
        return width();
    case Property::Height:
        return height();
    }
    return 0;
}

void DisplayObject::set(Property p, double v) {
    switch (p) {
    case Property::X:
        x = v;
        break;
    case Property::Y:
        y = v;
        break;
    case Property::XScale:
        xScale = v;
        break;
    case Property::YScale:
        yScale = v;
        break;
    case Property::Rotation:
        rotation = v;
        break;
    case Property::Alpha:
        // Alpha is the one property held to a range here, so a tween that overshoots to 1.1 leaves
        // it at 1.
        alpha = std::clamp(v, 0.0, 1.0);
        break;
    case Property::Width:
        // setSize() takes both sides, so the other one is stored as height() reports it at this
        // moment.
        setSize(v, height());
        break;
    case Property::Height:
        setSize(width(), v);
        break;
    }
}

// Adds to this object and every ancestor, since each count covers a whole subtree. The delta is
// signed and 64 bits wide so that a count can also go down.
void DisplayObject::addTouchTakers(std::int64_t delta) {
    for (DisplayObject* p = this; p; p = p->parent_)
        p->touchTakers_ = static_cast<std::uint32_t>(p->touchTakers_ + delta);
}

void DisplayObject::setTouchListener(TouchListener listener) {
    const bool before = static_cast<bool>(touch_) || kind_ == Kind::TextField;
    touch_ = std::move(listener);
    const bool after = static_cast<bool>(touch_) || kind_ == Kind::TextField;
    // Only a change between taking and not taking touches moves the counts. Replacing one listener
    // with another does not, nor does any change on a text field, which counts as a taker with or
    // without a listener.
    if (before != after) addTouchTakers(after ? 1 : -1);
}

bool DisplayObject::dispatchTouch(const TouchEvent& e) {
    if (!touch_) return false;
    // The listener may clear or replace itself while it runs; keep it alive for the call.
    TouchListener keep = touch_;
    return keep(e);
}

// Marks the object and everything below it, but leaves the links between them as they are. A
// focused text field gives up the keyboard here, even when it is one of its ancestors that is
// being removed.
void DisplayObject::markRemoved() {
    removed_ = true;
    if (kind() == Kind::TextField && focusedTextField() == this) static_cast<TextField*>(this)->blur();
    if (kind() == Kind::Group)
        for (const auto& c : static_cast<Group*>(this)->children_)
            if (c) c->markRemoved();
}

void DisplayObject::removeSelf() {
    if (removed_) return;
    // Hold ourselves: the parent may own the last reference.
    auto self = weak_from_this().lock();
    // Detaching comes before marking, so the parent's list and the ancestors' touch counts are
    // settled before a blur can run.
    if (parent_) parent_->detach(this);
    markRemoved();
}

void DisplayObject::toFront() {
    if (!parent_) return;
    // Compacting renumbers the slots, so it has to come before slot_ is turned into an index.
    parent_->compact();
    auto& kids = parent_->children_;
    const std::size_t at = slot_ - parent_->firstSlot_;
    // The last child is drawn on top. The rotation keeps the others in order: moving B in A B C D
    // gives A C D B, and only the slots from B's old place on need new numbers.
    std::rotate(kids.begin() + static_cast<std::ptrdiff_t>(at),
                kids.begin() + static_cast<std::ptrdiff_t>(at) + 1, kids.end());
    parent_->renumber(at);
}

void DisplayObject::toBack() {
    if (!parent_) return;
    parent_->compact();
    auto& kids = parent_->children_;
    const std::size_t at = slot_ - parent_->firstSlot_;
    // The mirror of toFront(): moving C in A B C D gives C A B D. Numbering from 0 covers all the
    // slots that changed.
    std::rotate(kids.begin(), kids.begin() + static_cast<std::ptrdiff_t>(at),
                kids.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    parent_->renumber(0);
}

void DisplayObject::updateTrig() const {
    // Keeps the angle that the stored cosine and sine belong to, so a later change of rotation can
    // be noticed.
    trigRotation_ = rotation;
    cos_ = std::cos(rotation * degToRad);
    sin_ = std::sin(rotation * degToRad);
}

Affine DisplayObject::worldTransform() const {
    Affine m = localTransform();
    for (const DisplayObject* p = parent_; p; p = p->parent_)
        m = p->localTransform() * m;
    return m;
}

double DisplayObject::effectiveAlpha() const {
    double a = alpha;
    // Alphas multiply on the way up: 0.5 inside a group at 0.5 shows at 0.25.
    for (const DisplayObject* p = parent_; p; p = p->parent_)
        a *= p->alpha;
    return a;
}

bool DisplayObject::effectiveVisible() const {
    for (const DisplayObject* p = this; p; p = p->parent_)
        if (!p->isVisible) return false;
    // The mark is read on this object alone because markRemoved() has already spread it to all
    // descendants. An alpha of 0 does not count as hidden here.
    return !removed_;
}

// The upright box around the four transformed corners, given as its centre and size. A 10 by 10
// box turned by 45 degrees therefore measures about 14.1 each way. A rect's stroke reaches half
// its width beyond this box.
DisplayObject::Bounds DisplayObject::contentBounds() const {
    const Affine m = worldTransform();
    const detail::Box b = kind() == Kind::Group ? detail::Box{} : detail::localBox(*this);
    double x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
    if (kind() == Kind::Group) {
        const Bounds cb = static_cast<const Group*>(this)->localChildBounds();
        // Bounds hold a centre, so the edges lie half the size to either side. A group without
        // children gives zeros and ends up as a point at its own origin.
        x0 = cb.x - cb.width / 2, x1 = cb.x + cb.width / 2;
        y0 = cb.y - cb.height / 2, y1 = cb.y + cb.height / 2;
    }
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    for (auto [lx, ly] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
        double cx, cy;
        m.apply(lx, ly, cx, cy);
        minX = std::min(minX, cx), maxX = std::max(maxX, cx);
        minY = std::min(minY, cy), maxY = std::max(maxY, cy);
    }
    return {(minX + maxX) / 2, (minY + maxY) / 2, maxX - minX, maxY - minY};
}

bool DisplayObject::hitLocal(double lx, double ly) const {
    // Dispatched by kind rather than virtually: hit-tests walk thousands of objects per touch.
    double w = width_, h = height_;
    switch (kind_) {
    case Kind::Group:
        return static_cast<const Group*>(this)->hitChildren(lx, ly);
    case Kind::Circle: {
        const double r = static_cast<const Circle*>(this)->radius;
        // The centre lies at the local origin for an anchor of 0.5, and at (r, r) for an anchor of
        // 0.
        const double cx = (0.5 - anchorX) * 2 * r, cy = (0.5 - anchorY) * 2 * r;
        return (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy) <= r * r;
    }
    case Kind::Image:
        w = width();
        h = height();
        break;
    default:
        break;
    }
    const double x0 = -anchorX * w, y0 = -anchorY * h;
    // All four edges count as inside, so a point on the border shared by two neighbours hits both.
    return lx >= x0 && lx <= x0 + w && ly >= y0 && ly <= y0 + h;
}

bool DisplayObject::containsPoint(double cx, double cy) const {
    const Affine m = worldTransform();
    const double det = m.a * m.d - m.b * m.c;
    // A scale of 0 flattens the object and leaves no inverse to take, so nothing hits it.
    if (det == 0) return false;
    const double dx = cx - m.tx, dy = cy - m.ty;
    // The inverse of the world transform, written out. With xScale 2 at x 10 and no rotation, a
    // touch at 30 has dx = 20 and det = 2, which gives lx = 10.
    const double lx = (m.d * dx - m.c * dy) / det, ly = (-m.b * dx + m.a * dy) / det;
    return hitLocal(lx, ly);
}

// Groups

void Group::insert(ObjectPtr child) {
    if (!child) return;
    if (child->isRemoved()) {
        reportContractError("insert of a removed " + std::string(kindName(child->kind())));
        return;
    }
    // Starts at this group itself and climbs to the root. A child found on that path would close a
    // loop, and the walks up the parents would never end.
    for (const DisplayObject* p = this; p; p = p->parent_)
        if (p == child.get()) {
            reportContractError("a group inserted into itself");
            return;
        }
    // Inserting into the same group again is allowed and moves the child to the front. The
    // by-value pointer keeps the child alive while its old parent lets go of it.
    if (child->parent_) child->parent_->detach(child.get());
    child->parent_ = this;
    // Worked out after the detach, which may have changed firstSlot_ or the number of entries in
    // this very group.
    child->slot_ = firstSlot_ + children_.size();
    // The child brings the count of its whole subtree, not just its own.
    if (child->touchTakers_) addTouchTakers(child->touchTakers_);
    children_.push_back(std::move(child));
}

Group::~Group() {
    // A child still held elsewhere (a tween's target, a screen's pointer) outlives its group: it must not
    // point back at it.
    for (auto& c : children_)
        if (c) c->parent_ = nullptr;
}

// Takes a child out without shifting the others, so removing many stays cheap. It does not mark
// the child as removed, which lets insert() move it to another group.
void Group::detach(DisplayObject* child) {
    if (child->parent_ != this) return;
    const std::size_t at = child->slot_ - firstSlot_;
    child->parent_ = nullptr;
    if (child->touchTakers_) addTouchTakers(-static_cast<std::int64_t>(child->touchTakers_));
    // Held until the slot is settled: the last reference may go with it, and a group's end runs code.
    ObjectPtr leaving = std::move(children_[at]);
    // The hole is counted first, then the holes at either end are dropped. With A B C, removing B
    // leaves one hole, and removing C then pops both entries and brings gaps_ back to 0.
    ++gaps_;
    while (!children_.empty() && !children_.back()) {
        children_.pop_back();
        --gaps_;
    }
    while (!children_.empty() && !children_.front()) {
        children_.pop_front();
        // Dropping a front entry shifts every index down by one, and raising firstSlot_ makes up
        // for it, so the remaining children keep their slot_ values.
        ++firstSlot_;
        --gaps_;
    }
}

// Closes the holes in one pass that keeps the order, and costs nothing when there are none. It is
// const because drawing and measuring need it too: what it changes is the bookkeeping, not the
// children or their order.
void Group::compact() const {
    if (gaps_ == 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i]) {
            if (kept != i) children_[kept] = std::move(children_[i]);
            ++kept;
        }
    children_.resize(kept);
    gaps_ = 0;
    renumber(0);
}

// Every entry from `from` on must be non-null, so callers compact first.
void Group::renumber(std::size_t from) const {
    for (std::size_t i = from; i < children_.size(); ++i)
        children_[i]->slot_ = firstSlot_ + i;
}

void Group::removeAll() {
    // Taken out first so listeners run by a removal never see a half-emptied list.
    std::deque<ObjectPtr> kids;
    kids.swap(children_);
    gaps_ = 0;
    std::int64_t takers = 0;
    for (auto& c : kids) {
        if (!c) continue;
        takers += c->touchTakers_;
        // The child loses its parent before it is marked, so code run by a blur no longer finds it
        // under this group.
        c->parent_ = nullptr;
        c->markRemoved();
    }
    // The children's counts are summed and taken off the ancestors in a single walk.
    if (takers) addTouchTakers(-takers);
}

// The box around all children in this group's own coordinates, hidden ones included. It is worked
// out afresh through the whole subtree on each call, so width() and height() each cost a full
// walk.
DisplayObject::Bounds Group::localChildBounds() const {
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    bool any = false;
    compact();
    for (const auto& c : children_) {
        const Affine m = c->localTransform();
        detail::Box b;
        if (c->kind() == Kind::Group) {
            const Bounds cb = static_cast<const Group&>(*c).localChildBounds();
            // An empty group has no extent, and counting its origin would stretch the box. Beside
            // a rect spanning 100 to 200, an empty group at 0 leaves the width at 100 instead of
            // 200.
            if (cb.width == 0 && cb.height == 0 && static_cast<const Group&>(*c).numChildren() == 0) continue;
            b = {cb.x - cb.width / 2, cb.y - cb.height / 2, cb.x + cb.width / 2, cb.y + cb.height / 2};
        } else {
            b = detail::localBox(*c);
        }
        for (auto [lx, ly] : {std::pair{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}}) {
            double px, py;
            m.apply(lx, ly, px, py);
            minX = std::min(minX, px), maxX = std::max(maxX, px);
            minY = std::min(minY, py), maxY = std::max(maxY, py);
        }
        any = true;
    }
    if (!any) return {};
    return {(minX + maxX) / 2, (minY + maxY) / 2, maxX - minX, maxY - minY};
}

double Group::width() const {
    return localChildBounds().width;
}
double Group::height() const {
    return localChildBounds().height;
}

bool Group::hitChildren(double lx, double ly) const {
    compact();
    for (const auto& c : children_) {
        // A child that cannot be seen is passed over with all it contains, unless isHitTestable
        // asks for it to be hit anyway.
        if (!((c->isVisible && c->alpha > 0) || c->isHitTestable)) continue;
        // The answer is only yes or no, so the first hit settles it, whichever child is on top.
        if (c->hitFromParent(lx, ly)) return true;
    }
    return false;
}

void Group::draw(detail::DrawList& list, const Affine& world, double a) const {
    compact();
    for (const auto& c : children_) {
        // Skipping a child skips its whole subtree. isHitTestable plays no part in drawing.
        if (!c->isVisible || c->alpha <= 0) continue;
        c->draw(list, world * c->localTransform(), a * c->alpha);
    }
}

// Rectangles and circles

Rect::Rect(double w, double h) : DisplayObject(Kind::Rect) {
    setSize(w, h);
}

void Rect::draw(detail::DrawList& list, const Affine& m, double a) const {
    const detail::Box b = detail::localBox(*this);
    // A plain fill has no transparent pixel of its own: solid, it needs no blending.
    list.quad(nullptr, m, b.x0, b.y0, b.x1, b.y1, detail::toSdl(fill_, a), true);
    if (strokeWidth_ <= 0) return;
    // The stroke is centred on the edge, half inside and half outside. For a 100 by 50 rect with a
    // centred anchor and a stroke of 4, the top bar covers x -52 to 52 and y -27 to -23. The side
    // bars run from y -23 to 23, so the corners are not painted twice, which would show in a
    // translucent stroke.
    const double s = strokeWidth_ / 2;
    const SDL_Color sc = detail::toSdl(stroke_, a);
    list.quad(nullptr, m, b.x0 - s, b.y0 - s, b.x1 + s, b.y0 + s, sc, true);
    list.quad(nullptr, m, b.x0 - s, b.y1 - s, b.x1 + s, b.y1 + s, sc, true);
    list.quad(nullptr, m, b.x0 - s, b.y0 + s, b.x0 + s, b.y1 - s, sc, true);
    list.quad(nullptr, m, b.x1 - s, b.y0 + s, b.x1 + s, b.y1 - s, sc, true);
}

Circle::Circle(double r) : DisplayObject(Kind::Circle), radius(std::max(0.0, r)) {}

void Circle::draw(detail::DrawList& list, const Affine& m, double a) const {
    if (radius <= 0) return;
    const double cx = (0.5 - anchorX) * 2 * radius, cy = (0.5 - anchorY) * 2 * radius;
    if (list.offScreen(m, cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1)) return;
    // Enough segments that the rim looks round at its size on screen; a one-pixel ring fading to nothing
    // outside it smooths the edge.
    const double scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
    const double screenRadius = radius * scale;
    // A radius of 100 on screen gets 80 segments. Below 30 the count stays at 24, and above 200 at
    // 160.
    const int n = std::clamp(static_cast<int>(screenRadius * 0.8), 24, 160);
    // One screen pixel in local units, 0.5 at a scale of 2, so the soft rim keeps its width at any
    // size.
    const double feather = scale > 0 ? 1.0 / scale : 0;
    const SDL_Color inner = detail::toSdl(fill_, a);
    SDL_Color outer = inner;
    // The colour stays the same and only alpha drops to 0, so the rim fades without a dark fringe.
    outer.a = 0;
    // One centre vertex and an inner and outer one per step, then three triangles per segment: one
    // from the centre and two for the ring. With 24 segments that makes 49 vertices and 216
    // indices.
    const int base = list.begin(nullptr, 1 + 2 * n, 9 * n);
    list.vertex(m, cx, cy, inner);
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / n;
        const double ux = std::cos(t), uy = std::sin(t);
        list.vertex(m, cx + ux * (radius - feather / 2), cy + uy * (radius - feather / 2), inner);
        list.vertex(m, cx + ux * (radius + feather / 2), cy + uy * (radius + feather / 2), outer);
    }
    for (int i = 0; i < n; ++i) {
        // The last segment wraps round to the first pair of vertices, which closes the circle.
        const int j = (i + 1) % n;
        const int in0 = base + 1 + 2 * i, out0 = in0 + 1, in1 = base + 1 + 2 * j, out1 = in1 + 1;
        for (int k : {base, in0, in1, in0, out0, out1, in0, out1, in1})
            list.index(k);
    }
}

// Factories

namespace {
template <class T> std::shared_ptr<T> placed(Group* parent, std::shared_ptr<T> o) {
    // A null parent means the stage. With no runtime either, the object stays without a parent and
    // lives only as long as the returned pointer is held.
    if (!parent && hasRuntime()) parent = &runtime().stage();
    if (parent) parent->insert(o);
    return o;
}
} // namespace

std::shared_ptr<Group> newGroup(Group* parent) {
    return placed(parent, std::make_shared<Group>());
}

std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h) {
    auto r = std::make_shared<Rect>(w, h);
    r->x = x, r->y = y;
    return placed(parent, r);
}

std::shared_ptr<Circle> newCircle(Group* parent, double x, double y, double radius) {
    auto c = std::make_shared<Circle>(radius);
    c->x = x, c->y = y;
    return placed(parent, c);
}

std::shared_ptr<Image> newImage(Group* parent, const std::string& path) {
    // A still picture is an Image with a single frame, the same type newImageFrames() makes.
    return placed(parent, std::make_shared<Image>(std::vector<std::string>{path}));
}

std::shared_ptr<Image> newImageRect(Group* parent, const std::string& path, double w, double h) {
    auto img = std::make_shared<Image>(std::vector<std::string>{path});
    img->setSize(w, h);
    return placed(parent, img);
}

std::shared_ptr<Image> newImageFrames(Group* parent, std::vector<std::string> paths) {
    return placed(parent, std::make_shared<Image>(std::move(paths)));
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, double size) {
    return placed(parent, std::make_shared<Text>(text, size));
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y, double size) {
    auto t = std::make_shared<Text>(text, size);
    t->x = x, t->y = y;
    return placed(parent, t);
}

std::shared_ptr<TextField> newTextField(Group* parent, double x, double y, double w, double h) {
    auto f = std::make_shared<TextField>(w, h);
    f->x = x, f->y = y;
    return placed(parent, f);
}

// This call and the next accept either value and do nothing.
void setStatusBarHidden(bool) {}
void setIdleTimerDisabled(bool) {}

} // namespace engine
