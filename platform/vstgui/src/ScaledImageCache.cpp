#include "ScaledImageCache.h"

#include "vstgui/CBitmap.h"

#include <cairo.h>

#include <chrono>
#include <cmath>

namespace VSTGUI::ScaledImageCache {

namespace {

// One copy in the list of all copies, least recently drawn first.
struct Node
{
    Copy copy;
    const CPlatformBitmap* owner;
    double kx;
    double ky;
    int32_t partWidth;
    int32_t partHeight;
    size_t bytes;
    double lastUse;
    Node* previous;
    Node* next;
};

// Plain data without a destructor: images may go during the library's unload, after every
// static object with a destructor is gone; by then each image has taken its copies with it.
struct Registry
{
    Node* first;
    Node* last;
    size_t bytes;
    size_t count;
    size_t budget;
    double (*clock)();
};
constinit Registry gRegistry{};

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

bool sameScale(double a, double b)
{
    return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(a));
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
    gRegistry.bytes -= node->bytes;
    --gRegistry.count;
    cairo_surface_destroy(node->copy.surface);
    delete node;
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

// Scales every part of image into its place in surface: part (i, j) starts at device pixel
// (i * pitchX, j * pitchY). The source is padded at its edges, so a part's last, partly covered
// pixel is as opaque as the picture.
bool render(cairo_surface_t* surface, const CPlatformBitmap& image, double kx, double ky, int32_t partWidth,
            int32_t partHeight, int32_t pitchX, int32_t pitchY)
{
    const int32_t columns = image.getPixelWidth() / partWidth;
    const int32_t rows = image.getPixelHeight() / partHeight;
    // Parts a whole number of pixels wide and high make one continuous picture: one pass.
    const bool continuous =
        std::fabs(pitchX - partWidth * kx) < 1e-6 && std::fabs(pitchY - partHeight * ky) < 1e-6;
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* source = cairo_pattern_create_for_surface(image.getSurface());
    cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(source, CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (int32_t j = 0; j < (continuous ? 1 : rows); ++j) {
        for (int32_t i = 0; i < (continuous ? 1 : columns); ++i) {
            const double x = double(i) * pitchX, y = double(j) * pitchY;
            cairo_matrix_t m;
            cairo_matrix_init(&m, 1.0 / kx, 0, 0, 1.0 / ky, double(i) * partWidth - x / kx,
                              double(j) * partHeight - y / ky);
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
    const double time = now();
    dropWhere([&](const Node* node) {
        return node->owner == &image && !(sameScale(node->kx, kx) && sameScale(node->ky, ky)) &&
               !inUse(node, time);
    });
}

const Copy* find(const CPlatformBitmap& image, double kx, double ky, int32_t partWidth, int32_t partHeight)
{
    const int32_t width = image.getPixelWidth(), height = image.getPixelHeight();
    if (!(kx > 0) || !(ky > 0) || !std::isfinite(kx) || !std::isfinite(ky) || partWidth < 1 ||
        partHeight < 1 || width % partWidth != 0 || height % partHeight != 0)
        return nullptr;
    dropOtherScales(image, kx, ky);
    const double time = now();
    for (Node* node = gRegistry.first; node; node = node->next) {
        if (node->owner == &image && sameScale(node->kx, kx) && sameScale(node->ky, ky) &&
            node->partWidth == partWidth && node->partHeight == partHeight) {
            node->lastUse = time;
            unlink(node);
            append(node);
            return &node->copy;
        }
    }

    const double pitchX = coveredPixels(partWidth * kx), pitchY = coveredPixels(partHeight * ky);
    const double surfaceWidth = pitchX * (width / partWidth), surfaceHeight = pitchY * (height / partHeight);
    const double bytes = surfaceWidth * surfaceHeight * 4;
    if (surfaceWidth < 1 || surfaceHeight < 1 || surfaceWidth > 32767 || surfaceHeight > 32767 ||
        bytes > double(budget() / 2) || !makeRoom(size_t(bytes), time))
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(image.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                   int32_t(surfaceWidth), int32_t(surfaceHeight));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        !render(surface, image, kx, ky, partWidth, partHeight, int32_t(pitchX), int32_t(pitchY))) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    const size_t size = size_t(cairo_image_surface_get_stride(surface)) * size_t(surfaceHeight);
    auto* node = new Node{};
    node->copy = Copy{surface, int32_t(pitchX), int32_t(pitchY)};
    node->owner = &image;
    node->kx = kx;
    node->ky = ky;
    node->partWidth = partWidth;
    node->partHeight = partHeight;
    node->bytes = size;
    node->lastUse = time;
    append(node);
    gRegistry.bytes += size;
    ++gRegistry.count;
    return &node->copy;
}

void dropAll(const CPlatformBitmap& image)
{
    dropWhere([&](const Node* node) { return node->owner == &image; });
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
}

} // namespace VSTGUI::ScaledImageCache
