#include "game/game.h"

#include <cmath>

namespace dromlin {

void collideBall(float &x, float &y, float radius) {
    const float r = radius;
    for (int i = 0; i < barcount; ++i) {
        const Bar &bar = *bars[i];
        const float X = x; // includes the pushes of earlier bars in this pass
        const float Y = y;
        const float L = bar.x;
        const float T = bar.y;
        const float R = L + bar.w;
        const float B = T + bar.h;

        // Touching is not overlapping.
        if (!(X + r > L && X - r < R && Y + r > T && Y - r < B)) {
            continue;
        }
        const bool betweenEnds = L < X && X < R;
        const bool levelWith = T < Y && Y < B;
        if (betweenEnds && levelWith) {
            continue; // centre inside: no direction to push in
        }
        if (betweenEnds) {
            const float midY = T + (B - T) * 0.5f;
            y = Y >= midY ? B + r : T - r;
        } else if (levelWith) {
            const float midX = L + (R - L) * 0.5f;
            x = X >= midX ? R + r : L - r;
        } else {
            const float cx = X > R ? R : L;
            const float cy = Y > B ? B : T;
            const float dx = X - cx;
            const float dy = Y - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r) {
                if (d == 0.0f) {
                    // Exactly on the top-left corner there is no direction: put the ball on
                    // top of the bar, as a centre just inside the top edge would be.
                    y = T - r;
                } else {
                    x = (dx / d) * r + cx;
                    y = (dy / d) * r + cy;
                }
            }
        }
    }
}

} // namespace dromlin
