/*
 * Turns an 8-bit coverage image into a signed distance map of one byte per pixel. makeDistanceMap
 * runs the same transform twice, on the coverage and on its inverse, and combines the two results.
 * Each run starts from the gradient at partly covered pixels and then sweeps the image, passing
 * the vector to the nearest known edge pixel from neighbour to neighbour until nothing improves.
 */
#include "wren/text/DistanceMap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace wren {

// The anti-aliased Euclidean distance transform of Gustavson and Strand: partial
// coverage along an edge gives the edge's position within the pixel, so distances
// are sub-pixel accurate where a binary transform would step.
namespace {

constexpr double kSqrt2 = 1.4142136;
constexpr double kFar = 1000000.0;
// The smallest gain that counts as an improvement. Without it, rounding differences could keep the
// sweeps in run going.
constexpr double kEpsilon = 0.001;

// The coverage gradient at edge pixels, normalised.
void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx, std::vector<double>& gy) {
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            // Empty and fully covered pixels keep a zero gradient, as does the outermost ring,
            // where the 3 by 3 neighbourhood would leave the image.
            if (img[k] <= 0.0 || img[k] >= 1.0) continue;
            double x = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] + kSqrt2 * img[k + 1] +
                       img[k + w + 1];
            double y = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] + kSqrt2 * img[k + w] +
                       img[k + w + 1];
            const double length = x * x + y * y;
            if (length > 0.0) {
                const double root = std::sqrt(length);
                x /= root;
                y /= root;
            }
            gx[k] = x;
            gy[k] = y;
        }
    }
}

// Distance from a pixel's centre to the edge crossing it, from its coverage `a` and
// the edge direction.
double edgeDistance(double gx, double gy, double a) {
    // An edge along an axis, or no known direction: coverage falls linearly with distance.
    // Coverage 0.25 gives 0.25, and 0.75 gives -0.25, the centre then being inside the shape.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // By symmetry every direction is folded into the octant where gx >= gy. a1 is then the
    // coverage at which the edge passes a pixel corner, and the three cases are a cut-off corner,
    // a middle band and all but a corner. At 45 degrees a1 is 0.5, and coverage 0.125 gives 0.707
    // - 0.354 = 0.354.
    if (gx < gy) std::swap(gx, gy);
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// img, gx and gy are references, so the caller must keep them unchanged while run works; the
// results in dist are the struct's own.
struct Transform {
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    int w;
    int h;
    std::vector<int> distx;
    std::vector<int> disty;
    std::vector<double> dist;
    bool changed = false;

    // Distance of pixel i through neighbour c, whose nearest edge pixel lies at
    // (distx, disty) from it; (dx, dy) is that edge pixel seen from i.
    double through(int c, int dx, int dy) const {
        // The stored vector leads from the edge pixel to c, so it is subtracted. With w = 10, c =
        // 34 and the vector (2, 1), the edge pixel is 34 - 2 - 10 = 22.
        const int closest = c - distx[c] - disty[c] * w;
        const double a = std::clamp(img[closest], 0.0, 1.0);
        // The neighbour has found no edge yet and still points at an empty pixel; kFar makes relax
        // turn it down.
        if (a == 0.0) return kFar;
        const double di = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        // At the edge pixel itself the local gradient gives the direction; from further away the
        // line to that pixel does.
        const double df = di == 0.0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(dx, dy, a);
        return di + df;
    }

    // Tries neighbour offset `offset` with the step (sx, sy) added to its vector.
    void relax(int i, int offset, int sx, int sy, double& old) {
        const int c = i + offset;
        const int nx = distx[c] + sx;
        const int ny = disty[c] + sy;
        const double d = through(c, nx, ny);
        if (d < old - kEpsilon) {
            distx[i] = nx;
            disty[i] = ny;
            dist[i] = d;
            // old is the caller's running best, so the next neighbour tried for this pixel has to
            // beat the new value.
            old = d;
            changed = true;
        }
    }

    void run() {
        const int n = w * h;
        distx.assign(n, 0);
        disty.assign(n, 0);
        dist.assign(n, 0.0);
        for (int i = 0; i < n; ++i) {
            // Fully covered pixels stay at 0. The sweeps skip values of 0 or less, since those
            // centres already lie in the shape.
            if (img[i] <= 0.0) dist[i] = kFar;
            else if (img[i] < 1.0) dist[i] = edgeDistance(gx[i], gy[i], img[i]);
        }
        const int up = -w, down = w, left = -1, right = 1;
        do {
            changed = false;
            // Downwards: from above and the left, then from the right.
            for (int y = 1; y < h; ++y) {
                int i = y * w;
                double old = dist[i];
                if (old > 0) {
                    relax(i, up, 0, 1, old);
                    if (w > 1) relax(i, up + right, -1, 1, old);
                }
                ++i;
                for (int x = 1; x < w - 1; ++x, ++i) {
                    old = dist[i];
                    if (old <= 0) continue;
                    relax(i, left, 1, 0, old);
                    relax(i, up + left, 1, 1, old);
                    relax(i, up, 0, 1, old);
                    relax(i, up + right, -1, 1, old);
                }
                if (w > 1) {
                    old = dist[i];
                    if (old > 0) {
                        relax(i, left, 1, 0, old);
                        relax(i, up + left, 1, 1, old);
                        relax(i, up, 0, 1, old);
                    }
                }
                i = y * w + w - 2;
                for (int x = w - 2; x >= 0; --x, --i) {
                    old = dist[i];
                    if (old <= 0) continue;
                    relax(i, right, -1, 0, old);
                }
            }
            // Upwards: from below and the right, then from the left.
            for (int y = h - 2; y >= 0; --y) {
                int i = y * w + w - 1;
                double old = dist[i];
                if (old > 0) {
                    relax(i, down, 0, -1, old);
                    if (w > 1) relax(i, down + left, 1, -1, old);
                }
                --i;
                for (int x = w - 2; x > 0; --x, --i) {
                    old = dist[i];
                    if (old <= 0) continue;
                    relax(i, right, -1, 0, old);
                    relax(i, down + right, -1, -1, old);
                    relax(i, down, 0, -1, old);
                    relax(i, down + left, 1, -1, old);
                }
                if (w > 1) {
                    old = dist[i];
                    if (old > 0) {
                        relax(i, right, -1, 0, old);
                        relax(i, down + right, -1, -1, old);
                        relax(i, down, 0, -1, old);
                    }
                }
                i = y * w + 1;
                for (int x = 1; x < w; ++x, ++i) {
                    old = dist[i];
                    if (old <= 0) continue;
                    relax(i, left, 1, 0, old);
                }
            }
        } while (changed);
        // Edge pixels more than half covered can be negative. They become 0 here, and the run on
        // the inverse supplies their depth.
        for (double& d : dist) d = std::max(d, 0.0);
    }
};

}  // namespace

// The coverage rows must be packed without gaps. The result has (width + 2 * spread) * (height + 2
// * spread) bytes: 10 by 12 with a spread of 3 gives 16 * 18 = 288.
std::vector<uint8_t> makeDistanceMap(const uint8_t* coverage, int width, int height, int spread) {
    const int w = width + 2 * spread;
    const int h = height + 2 * spread;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<double> img(n, 0.0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            img[static_cast<size_t>(row) * w + col + spread] = coverage[row * width + col] / 255.0;
        }
    }
    std::vector<double> gx(n), gy(n);
    computeGradient(img, w, h, gx, gy);
    Transform outside{img, gx, gy, w, h, {}, {}, {}};
    outside.run();

    // img, gx and gy are reused for the inverse, which is possible because outside has finished
    // and keeps its distances in its own vector.
    for (double& v : img) v = 1.0 - v;
    computeGradient(img, w, h, gx, gy);
    Transform inside{img, gx, gy, w, h, {}, {}, {}};
    inside.run();

    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        // The edge lies at 128 and each pixel of distance is worth 16: two pixels outside give 96,
        // two inside give 160. From 8 pixels outside the value is 0, so an image without any
        // coverage yields all zeros.
        const double v = 128.0 - 16.0 * (outside.dist[i] - inside.dist[i]);
        out[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    return out;
}

}  // namespace wren
