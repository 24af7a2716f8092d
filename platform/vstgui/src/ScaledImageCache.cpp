#include "ScaledImageCache.h"

#include "vstgui/CBitmap.h"

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <unordered_map>

namespace VSTGUI::ScaledImageCache {

namespace {

// Scales as whole numbers of billionths: the same zoom always gives the same key.
int64_t scaleKey(double k)
{
    return std::llround(k * 1e9);
}

// What a copy is of: an image, a scale, and one part (column and row) or all parts (-1, -1).
struct Key
{
    const CPlatformBitmap* owner;
    int64_t kx;
    int64_t ky;
    int32_t partWidth;
    int32_t partHeight;
    int32_t column;
    int32_t row;

    bool operator==(const Key&) const = default;
};

struct KeyHash
{
    size_t operator()(const Key& k) const
    {
        size_t h = std::hash<const void*>()(k.owner);
        for (const int64_t v : {k.kx, k.ky, int64_t(k.partWidth) << 32 | uint32_t(k.partHeight),
                                int64_t(k.column) << 32 | uint32_t(k.row)})
            h = h * 1000003u ^ std::hash<int64_t>()(v);
        return h;
    }
};

// One copy, in the list of all copies (least recently drawn first).
struct Node
{
    Key key;
    cairo_surface_t* surface;
    int32_t pitchX; // device pixels from one part to the next
    int32_t pitchY;
    size_t bytes;
    double lastUse;
    Node* previous;
    Node* next;
};

// Per image with copies: how many, and the scale it was last drawn at.
struct Owner
{
    size_t copies;
    int64_t kx;
    int64_t ky;
};

struct Index
{
    std::unordered_map<Key, Node*, KeyHash> copies;
    std::unordered_map<const CPlatformBitmap*, Owner> owners;
};

// Plain data without a destructor: images may go during the library's unload, after every
// static object with a destructor is gone; by then each image has taken its copies with it, and
// the index (made with the first copy) went with the last one.
struct Registry
{
    Node* first;
    Node* last;
    Index* index;
    size_t bytes;
    size_t count;
    size_t budget;
    double lastSweep;
    double (*clock)();
};
constinit Registry gRegistry{};

// Copies of a scale their image is no longer drawn at are looked for at most this often.
constexpr double kSweepSeconds = 1.0;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double now()
{
    return gRegistry.clock ? gRegistry.clock() : steadySeconds();
}

size_t budget()
{
    return gRegistry.budget ? gRegistry.budget : kDefaultBudgetBytes;
}

bool inUse(const Node* node, double time)
{
    return time - node->lastUse < kInUseSeconds;
}

void unlink(Node* node)
{
    (node->previous ? node->previous->next : gRegistry.first) = node->next;
    (node->next ? node->next->previous : gRegistry.last) = node->previous;
    node->previous = node->next = nullptr;
}

void append(Node* node)
{
    node->previous = gRegistry.last;
    node->next = nullptr;
    (gRegistry.last ? gRegistry.last->next : gRegistry.first) = node;
    gRegistry.last = node;
}

void destroy(Node* node)
{
    unlink(node);
    Index& index = *gRegistry.index;
    index.copies.erase(node->key);
    if (--index.owners[node->key.owner].copies == 0)
        index.owners.erase(node->key.owner);
    gRegistry.bytes -= node->bytes;
    cairo_surface_destroy(node->surface);
    delete node;
    if (--gRegistry.count == 0) {
        delete gRegistry.index;
        gRegistry.index = nullptr;
    }
}

template <class Condition> void dropWhere(Condition&& condition)
{
    for (Node* node = gRegistry.first; node;) {
        Node* next = node->next;
        if (condition(node))
            destroy(node);
        node = next;
    }
}

Owner* ownerOf(const CPlatformBitmap& image)
{
    if (!gRegistry.index)
        return nullptr;
    auto it = gRegistry.index->owners.find(&image);
    return it == gRegistry.index->owners.end() ? nullptr : &it->second;
}

// Drops the copies that are no longer in use and whose image has since been drawn at another
// scale (its window's zoom changed), at most once per kSweepSeconds.
void sweep(double time)
{
    if (time - gRegistry.lastSweep < kSweepSeconds && time >= gRegistry.lastSweep)
        return;
    gRegistry.lastSweep = time;
    dropWhere([&](const Node* node) {
        const Owner* owner = ownerOf(*node->key.owner);
        return !inUse(node, time) && (node->key.kx != owner->kx || node->key.ky != owner->ky);
    });
}

// Device pixels covered, at least partly, by a length; the small allowance keeps rounding noise
// (140 x 0.35 = 49.000000000000007) from adding a pixel.
int32_t coveredPixels(double length)
{
    return static_cast<int32_t>(std::ceil(length - 1e-6));
}

// Frees unused copies, least recently drawn first, until `bytes` more fit in the budget.
bool makeRoom(size_t bytes, double time)
{
    for (Node* node = gRegistry.first; node && gRegistry.bytes + bytes > budget();) {
        Node* next = node->next;
        if (!inUse(node, time))
            destroy(node);
        node = next;
    }
    return gRegistry.bytes + bytes <= budget();
}

// Scales the parts (first.column, first.row) to (first.column + columns - 1, first.row + rows - 1)
// of image into surface, each pitchX x pitchY device pixels from the next, starting at (0, 0). The
// source is padded at its edges, so a part's last, partly covered pixel is as opaque as the
// picture.
bool render(cairo_surface_t* surface, const CPlatformBitmap& image, double kx, double ky, const Part& first,
            int32_t columns, int32_t rows, int32_t pitchX, int32_t pitchY)
{
    // Parts a whole number of pixels wide and high make one continuous picture: one pass.
    const bool continuous =
        std::fabs(pitchX - first.width * kx) < 1e-6 && std::fabs(pitchY - first.height * ky) < 1e-6;
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(image.getSurface());
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (int32_t j = 0; j < (continuous ? 1 : rows); ++j) {
        for (int32_t i = 0; i < (continuous ? 1 : columns); ++i) {
            const double x = double(i) * pitchX, y = double(j) * pitchY;
            cairo_matrix_t m;
            cairo_matrix_init(&m, 1.0 / kx, 0, 0, 1.0 / ky, double(first.column + i) * first.width - x / kx,
                              double(first.row + j) * first.height - y / ky);
            cairo_pattern_set_matrix(source, &m);
            cairo_save(cr);
            if (!continuous) {
                cairo_rectangle(cr, x, y, pitchX, pitchY);
                cairo_clip(cr);
            }
            cairo_set_source(cr, source);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    }
    cairo_pattern_destroy(source);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return ok;
}

} // namespace

void dropOtherScales(const CPlatformBitmap& image, double kx, double ky)
{
    if (Owner* owner = ownerOf(image)) {
        owner->kx = scaleKey(kx);
        owner->ky = scaleKey(ky);
    }
    if (gRegistry.count > 0)
        sweep(now());
}

bool find(const CPlatformBitmap& image, double kx, double ky, const Part& part, Copy& copy)
{
    const int32_t width = image.getPixelWidth(), height = image.getPixelHeight();
    if (!(kx > 0) || !(ky > 0) || !std::isfinite(kx) || !std::isfinite(ky) || part.width < 1 ||
        part.height < 1 || width % part.width != 0 || height % part.height != 0 || part.column < 0 ||
        part.row < 0 || part.column >= width / part.width || part.row >= height / part.height)
        return false;
    dropOtherScales(image, kx, ky);
    const double time = now();
    // All parts at once for a reduction, the part alone for an enlargement.
    const bool allParts = kx <= 1 + 1e-9 && ky <= 1 + 1e-9;
    const Key key{&image,
                  scaleKey(kx),
                  scaleKey(ky),
                  part.width,
                  part.height,
                  allParts ? -1 : part.column,
                  allParts ? -1 : part.row};
    const auto answer = [&](Node* node) {
        const int32_t column = allParts ? part.column : 0, row = allParts ? part.row : 0;
        copy = Copy{node->surface, column * node->pitchX, row * node->pitchY, node->pitchX, node->pitchY};
        return true;
    };
    if (gRegistry.index) {
        if (auto it = gRegistry.index->copies.find(key); it != gRegistry.index->copies.end()) {
            Node* node = it->second;
            node->lastUse = time;
            unlink(node);
            append(node);
            return answer(node);
        }
    }

    const int32_t pitchX = coveredPixels(part.width * kx), pitchY = coveredPixels(part.height * ky);
    const int32_t columns = allParts ? width / part.width : 1, rows = allParts ? height / part.height : 1;
    const double surfaceWidth = double(pitchX) * columns, surfaceHeight = double(pitchY) * rows;
    const double bytes = surfaceWidth * surfaceHeight * 4;
    if (surfaceWidth < 1 || surfaceHeight < 1 || surfaceWidth > 32767 || surfaceHeight > 32767 ||
        bytes > double(budget() / 2) || !makeRoom(size_t(bytes), time))
        return false;
    cairo_surface_t* surface =
        cairo_image_surface_create(image.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                   int32_t(surfaceWidth), int32_t(surfaceHeight));
    const Part first = allParts ? Part{part.width, part.height, 0, 0} : part;
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        !render(surface, image, kx, ky, first, columns, rows, pitchX, pitchY)) {
        cairo_surface_destroy(surface);
        return false;
    }
    auto* node = new Node{};
    node->key = key;
    node->surface = surface;
    node->pitchX = pitchX;
    node->pitchY = pitchY;
    node->bytes = size_t(cairo_image_surface_get_stride(surface)) * size_t(surfaceHeight);
    node->lastUse = time;
    if (!gRegistry.index)
        gRegistry.index = new Index;
    gRegistry.index->copies.emplace(key, node);
    Owner& owner = gRegistry.index->owners[&image];
    ++owner.copies;
    owner.kx = key.kx;
    owner.ky = key.ky;
    append(node);
    gRegistry.bytes += node->bytes;
    ++gRegistry.count;
    return answer(node);
}

void dropAll(const CPlatformBitmap& image)
{
    if (ownerOf(image))
        dropWhere([&](const Node* node) { return node->key.owner == &image; });
}

size_t bytesInUse()
{
    return gRegistry.bytes;
}

size_t copyCount()
{
    return gRegistry.count;
}

void setBudgetForTesting(size_t bytes)
{
    gRegistry.budget = bytes;
}

void setClockForTesting(double (*seconds)())
{
    gRegistry.clock = seconds;
    gRegistry.lastSweep = 0;
}

} // namespace VSTGUI::ScaledImageCache
