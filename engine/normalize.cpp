#include <algorithm>
#include <cmath>

#include "engine/normalize.h"
#include "imaging/composite.h"
#include "imaging/resize.h"
#include "platform/parallel.h"

namespace elvarin {

namespace detail {

// The one crop rectangle of the catalogue normalisation, or nothing when no
// frame has a visible pixel.
std::optional<Rect> castrelle_square(const std::vector<Image>& frames, double margin_fraction) {
    if (frames.empty()) return std::nullopt;
    const int w = frames.front().width();
    const int h = frames.front().height();

    // The union of the frames is visible wherever one frame is, so its content
    // box is the union of the frames' own boxes; no composite is needed.
    std::optional<Rect> content;
    for (const Image& f : frames) {
        auto box = visible_bbox(f);
        if (!box) continue;
        if (!content) {
            content = box;
        } else {
            content->left = std::min(content->left, box->left);
            content->top = std::min(content->top, box->top);
            content->right = std::max(content->right, box->right);
            content->bottom = std::max(content->bottom, box->bottom);
        }
    }
    if (content) {
        // Frames larger than the first one are judged within the first one's bounds.
        content->left = std::max(content->left, 0);
        content->top = std::max(content->top, 0);
        content->right = std::min(content->right, w);
        content->bottom = std::min(content->bottom, h);
        if (content->empty()) content.reset();
    }

    if (!content) return std::nullopt;

    const int pad = static_cast<int>(std::trunc(std::max(w, h) * margin_fraction));
    const int left = std::max(0, content->left - pad);
    const int top = std::max(0, content->top - pad);
    const int right = std::min(w, content->right + pad);
    const int bottom = std::min(h, content->bottom + pad);

    // One square for every frame, so moving content is never cut in one frame
    // and kept in the next; at an edge the square slides inwards instead of shrinking.
    const int side = std::max(right - left, bottom - top);
    const int cx = (left + right) / 2;
    const int cy = (top + bottom) / 2;
    int x0 = std::max(0, cx - side / 2);
    const int x1 = std::min(w, x0 + side);
    if (x1 - x0 < side) x0 = std::max(0, x1 - side);
    int y0 = std::max(0, cy - side / 2);
    const int y1 = std::min(h, y0 + side);
    if (y1 - y0 < side) y0 = std::max(0, y1 - side);
    return Rect{x0, y0, x1, y1};
}

Image castrelle_frame(const Image& frame, const std::optional<Rect>& square, int target) {
    if (!square) return frame.empty() ? Image(target, target) : resize_lanczos(frame, target, target);
    Image part = crop(frame, *square);
    if (part.width() == target && part.height() == target) return part;
    if (part.empty()) return Image(target, target);
    return resize_lanczos(part, target, target);
}

}  // namespace detail

std::vector<Image> normalize_for_catalogue(const std::vector<Image>& frames, int target, double margin_fraction) {
    if (frames.empty()) return frames;
    const auto square = detail::castrelle_square(frames, margin_fraction);
    std::vector<Image> out(frames.size());
    parallel_for(frames.size(), [&](std::size_t k) { out[k] = detail::castrelle_frame(frames[k], square, target); });
    return out;
}

}  // namespace elvarin
