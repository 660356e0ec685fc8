#pragma once

namespace kestrel {

// Two floats count as equal when their difference lies strictly within ±1e-7.
inline bool equalsTolerant(float a, float b) {
    const float d = a - b;
    return d > -1e-7f && d < 1e-7f;
}

// A 2D point or vector of the layer's scene.
struct Vector2F {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2F() = default;
    constexpr Vector2F(float vx, float vy) : x(vx), y(vy) {}

    Vector2F& set(float vx, float vy) {
        x = vx;
        y = vy;
        return *this;
    }
    // Reads the text form of the layer's files ("x, y"); returns the number of
    // values read (-1 at once for an empty text, 0 for a null text); a value not
    // read keeps its old content.
    int fromStr(const char* text);

    float getLength() const;
    float getLengthSQ() const { return x * x + y * y; }
    float dotProduct(const Vector2F& v) const { return x * v.x + y * v.y; }
    float getDistanceFrom(const Vector2F& v) const { return (*this - v).getLength(); }
    float getDistanceFromSQ(const Vector2F& v) const { return (*this - v).getLengthSQ(); }

    // Counter-clockwise by the angle in degrees, about the origin or a centre.
    Vector2F& rotateBy(float degrees);
    Vector2F& rotateBy(float degrees, const Vector2F& centre);
    // A vector of (tolerantly) zero length is left as it is.
    Vector2F& normalize();

    // Degrees from the +x axis, counter-clockwise, in [0, 360).
    double getAngleTrig() const;
    // Degrees in the layer's screen convention (y downward); see the definition.
    double getAngle() const;
    // Degrees between the two directions, 0..90.
    double getAngleWith(const Vector2F& v) const;
    // Whether this point lies between a and b (ends included), judged on y for a
    // vertical segment and on x otherwise.
    bool isBetweenPoints(const Vector2F& a, const Vector2F& b) const;

    // v * (1 - d) + this * d.
    Vector2F interpolated(const Vector2F& v, double d) const;
    // this * (1 - d)^2 + b * 2d(1 - d) + c * d^2.
    Vector2F quadraticInterpolated(const Vector2F& b, const Vector2F& c, double d) const;
    // this = b + d * (a - b).
    Vector2F& interpolate(const Vector2F& a, const Vector2F& b, double d);

    Vector2F operator-() const { return {-x, -y}; }
    Vector2F operator+(const Vector2F& v) const { return {x + v.x, y + v.y}; }
    Vector2F operator-(const Vector2F& v) const { return {x - v.x, y - v.y}; }
    Vector2F operator*(const Vector2F& v) const { return {x * v.x, y * v.y}; }
    Vector2F operator/(const Vector2F& v) const { return {x / v.x, y / v.y}; }
    Vector2F operator+(float s) const { return {x + s, y + s}; }
    Vector2F operator-(float s) const { return {x - s, y - s}; }
    Vector2F operator*(float s) const { return {x * s, y * s}; }
    Vector2F operator/(float s) const { return {x / s, y / s}; }

    // x alone decides, with tolerance.
    bool operator<=(const Vector2F& v) const { return x < v.x || equalsTolerant(x, v.x); }
    // By x, then by y, with tolerance.
    bool operator<(const Vector2F& v) const {
        return (x < v.x && !equalsTolerant(x, v.x)) ||
               (equalsTolerant(x, v.x) && y < v.y && !equalsTolerant(y, v.y));
    }
    bool operator==(const Vector2F& v) const { return equals(v); }
    bool equals(const Vector2F& v) const { return equalsTolerant(x, v.x) && equalsTolerant(y, v.y); }
};

}  // namespace kestrel
